#!/usr/bin/env python3
"""fundtage-cli when its standard output takes nothing: a full device or a closed output is a German message on
standard error and exit status 1; a reader that has gone (`| head -1`) ends the program without a word.

Usage: write_failures.py CLI DATA_DIR
"""
import os
import signal
import subprocess
import sys
import tempfile

cli, data_dir = sys.argv[1], sys.argv[2]
MESSAGE = "fundtage-cli: Die Ausgabe lässt sich nicht schreiben: "

# name, arguments, where standard output goes, SIGPIPE ignored, exit status, texts standard error must hold
# (None: it must be empty)
CASES = [
    ("full_device_text", ["finds.gpx"], "full", False, 1, [MESSAGE, "kein Speicherplatz"]),
    ("full_device_json", ["--json", "finds.gpx"], "full", False, 1, [MESSAGE, "kein Speicherplatz"]),
    ("full_device_help", ["--help"], "full", False, 1, [MESSAGE]),
    ("full_device_version", ["--version"], "full", False, 1, [MESSAGE]),
    ("output_closed", ["finds.gpx"], "closed", False, 1, [MESSAGE, "nicht zum Schreiben geöffnet"]),
    ("reader_gone", ["finds.gpx"], "pipe", False, -signal.SIGPIPE, None),
    ("reader_gone_sigpipe_ignored", ["--json", "finds.gpx"], "pipe", True, 1, None),
]


def run(args, output, ignore_sigpipe, work_dir):
    # Fixtures by absolute path, from an empty folder of our own.
    args = [os.path.join(data_dir, a) if a.endswith(".gpx") else a for a in args]
    stdout = None
    closing = []
    if output == "full":
        stdout = open("/dev/full", "wb")
        closing.append(stdout.close)
    elif output == "pipe":
        reader, writer = os.pipe()
        os.close(reader)
        stdout = writer
        closing.append(lambda: os.close(writer))

    def prepare():
        if output == "closed":
            os.close(1)
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)

    try:
        return subprocess.run([cli] + args, cwd=work_dir, stdout=stdout, stderr=subprocess.PIPE,
                              preexec_fn=prepare, timeout=60)
    finally:
        for close in closing:
            close()


failures = 0
for name, args, output, ignore_sigpipe, status, stderr_has in CASES:
    with tempfile.TemporaryDirectory() as work_dir:
        result = run(args, output, ignore_sigpipe, work_dir)
    err = result.stderr.decode("utf-8", "replace")
    problems = []
    if result.returncode != status:
        problems.append(f"exit status {result.returncode}, expected {status}")
    if stderr_has is None and err:
        problems.append("standard error not empty")
    for text in stderr_has or []:
        if text not in err:
            problems.append(f"standard error lacks {text!r}")
    if problems:
        failures += 1
        print(f"FAIL {name}: {'; '.join(problems)}\n  stderr: {err!r}")
    else:
        print(f"ok   {name}")
sys.exit(1 if failures else 0)

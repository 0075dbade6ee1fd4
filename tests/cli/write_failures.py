#!/usr/bin/env python3
"""fundtage-cli when its standard output takes nothing: a full device or a closed output is a German message on
standard error and exit status 1; a reader that has gone (`| head -1`) ends the program without a word.

And when the page of --html cannot be written to its end: a FIFO's reader that leaves early, a signal that asks
the program to end while it waits for a reader or writes, a file size limit. Each is a German message and exit
status 1, leaves no temporary file and an earlier page whole. The FIFO's reader is this script; what it waits
for before it acts is the CLI's state (the signals it catches, the bytes in the FIFO), never a time.

Usage: write_failures.py CLI DATA_DIR
"""
import fcntl
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

cli, data_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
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


PAGE = "fundtage-cli: Der Bericht „bericht.html“ "
STOPS = {signal.SIGINT: "Strg+C (SIGINT)", signal.SIGTERM: "Das Signal SIGTERM",
         signal.SIGHUP: "Das Schließen des Terminals (SIGHUP)"}
# The least a pipe holds: a reader that takes nothing stops the writer within the page.
PIPE_SIZE = 4096


def wait_until(condition, process):
    while not condition():
        if process.poll() is not None:
            return False
        time.sleep(0.002)
    return True


def catches_stop_signals(pid):
    """The CLI catches SIGINT, SIGTERM and SIGHUP: it has begun to write the page, and a signal now is seen.
    Asked of the CLI itself, not of the child before it becomes the CLI."""
    if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(cli):
        return False
    with open(f"/proc/{pid}/status") as status:
        caught = next(int(line.split()[1], 16) for line in status if line.startswith("SigCgt:"))
    return all(caught & (1 << (s - 1)) for s in STOPS)


def bytes_waiting(fd):
    return int.from_bytes(fcntl.ioctl(fd, 0x541B, b"\0\0\0\0"), "little")  # FIONREAD


def small_reader(fifo):
    """The FIFO opened for reading before the CLI opens it, with the smallest buffer, read from by nobody yet."""
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, PIPE_SIZE)
    return reader


def page_run(work_dir, act, ignore_sigpipe=False, file_limit=None):
    """Runs `--html bericht.html finds.gpx` in work_dir, calls act(process, target) while it runs, returns the
    finished process and its standard error."""
    target = os.path.join(work_dir, "bericht.html")

    def prepare():
        signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore_sigpipe else signal.SIG_DFL)
        if file_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))

    process = subprocess.Popen([cli, "--html", "bericht.html", os.path.join(data_dir, "finds.gpx")], cwd=work_dir,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=prepare)
    try:
        act(process, target)
        err = process.communicate(timeout=60)[1]
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return process, err.decode("utf-8", "replace")


def signal_while_waiting(sig):
    def act(process, target):
        os.mkfifo(target)
        if wait_until(lambda: catches_stop_signals(process.pid), process):
            process.send_signal(sig)
    return act, [PAGE + "wurde nicht geschrieben:\n" + STOPS[sig] +
                 " hat das Warten auf einen Leser der benannten Pipe beendet."]


def signal_while_writing(sig):
    def act(process, target):
        os.mkfifo(target)
        reader = small_reader(target)
        try:
            if wait_until(lambda: bytes_waiting(reader) == PIPE_SIZE, process):
                process.send_signal(sig)
                process.wait(timeout=60)
        finally:
            os.close(reader)
    return act, [PAGE + "wurde nicht geschrieben:\n" + STOPS[sig] + " hat das Schreiben abgebrochen."]


def reader_leaves(process, target):
    os.mkfifo(target)
    reader = small_reader(target)
    if wait_until(lambda: bytes_waiting(reader) == PIPE_SIZE, process):
        os.read(reader, 100)
    os.close(reader)


def earlier_page(process, target):
    pass


READER_GONE = [PAGE + "lässt sich nicht schreiben:\nDer Leser hat die Pipe geschlossen, bevor alles geschrieben war."]

# name, what the test does while the CLI runs, SIGPIPE ignored, file size limit, texts standard error must hold;
# every case ends with exit status 1.
PAGE_CASES = []
for sig in STOPS:
    for what, case in (("wait", signal_while_waiting), ("write", signal_while_writing)):
        act, stderr_has = case(sig)
        PAGE_CASES.append((f"fifo_{what}_ended_by_{signal.Signals(sig).name}", act, False, None, stderr_has))
PAGE_CASES += [
    ("fifo_reader_leaves_early", reader_leaves, False, None, READER_GONE),
    ("fifo_reader_leaves_early_sigpipe_ignored", reader_leaves, True, None, READER_GONE),
    ("file_size_limit", earlier_page, False, 20000,
     [PAGE + "lässt sich nicht vollständig schreiben:\nDie Datei würde größer, als das System erlaubt; eine "
      "ältere Datei dieses Namens bleibt unverändert."]),
]

failures = 0
for name, act, ignore_sigpipe, file_limit, stderr_has in PAGE_CASES:
    with tempfile.TemporaryDirectory() as work_dir:
        if file_limit is not None:
            with open(os.path.join(work_dir, "bericht.html"), "w") as old:
                old.write("alt")
        result, err = page_run(work_dir, act, ignore_sigpipe, file_limit)
        left = sorted(os.listdir(work_dir))
        kept = open(os.path.join(work_dir, "bericht.html")).read() if file_limit is not None else None
    problems = []
    if result.returncode != 1:
        problems.append(f"exit status {result.returncode}, expected 1")
    for text in stderr_has:
        if text not in err:
            problems.append(f"standard error lacks {text!r}")
    if left != ["bericht.html"]:
        problems.append(f"the folder holds {left}")
    if kept not in (None, "alt"):
        problems.append("the earlier page changed")
    if problems:
        failures += 1
        print(f"FAIL {name}: {'; '.join(problems)}\n  stderr: {err!r}")
    else:
        print(f"ok   {name}")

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

#!/usr/bin/env python3
"""Writes the archive seeds of the fuzz corpus: small ZIP archives in every form the loader meets or must refuse,
made with Python's zipfile and, where they are installed, Info-ZIP's zip and 7-Zip (Debian: zip, p7zip-full).
The seeds are kept in the repository; run this again only to change them.

Usage: make_zip_seeds.py CORPUS_DIR
"""
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

corpus = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "corpus", "minimal-lf.gpx"), "rb") as f:
    GPX = f.read()
WPTS = b"<?xml version=\"1.0\"?>\n<gpx>\n<wpt/>\n</gpx>\n"


def archive(members, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for member in members:
            if isinstance(member, zipfile.ZipInfo):
                z.writestr(member, b"funde.gpx")
            else:
                z.writestr(member[0], member[1])
    return bytearray(out.getvalue())


def save(name, data):
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(bytes(data))


def set_method(data, method):
    """The method in the local header and in the central directory, the data left as it is."""
    data = bytearray(data)
    data[8:10] = struct.pack("<H", method)
    central = data.find(b"PK\x01\x02")
    data[central + 10:central + 12] = struct.pack("<H", method)
    return data


one = [("funde.gpx", GPX)]
for method, name in [(zipfile.ZIP_STORED, "stored"), (zipfile.ZIP_DEFLATED, "deflated"),
                     (zipfile.ZIP_BZIP2, "bzip2"), (zipfile.ZIP_LZMA, "lzma")]:
    save(f"zip-method-{name}.zip", archive(one, method))
deflated = archive(one)
save("zip-method-deflate64.zip", set_method(deflated, 9))
save("zip-method-unknown.zip", set_method(deflated, 77))
save("zip-several-members.zip", archive([("liesmich.txt", b"x\n"), ("funde-wpts.gpx", WPTS), ("funde.gpx", GPX),
                                          ("ordner/", b"")]))
# unzip finds the end record under a comment of up to 65,535 bytes; libarchive looks in the last 16 KiB only.
commented = io.BytesIO()
with zipfile.ZipFile(commented, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("funde.gpx", GPX)
    z.comment = b"Kommentar " * 2000
save("zip-comment-longer-than-16-kib.zip", commented.getvalue())
link = zipfile.ZipInfo("verweis.gpx")
link.create_system = 3
link.external_attr = 0o120777 << 16
save("zip-symlink-beside-member.zip", archive([link, ("funde.gpx", GPX)]))
central = deflated.find(b"PK\x01\x02")
save("zip-central-directory-cut.zip", deflated[:central + (len(deflated) - central) // 2])
save("zip-central-directory-missing.zip", deflated[:central])
renamed = bytearray(deflated)
at = renamed.find(b"funde.gpx", central)
renamed[at:at + 9] = b"other.txt"
save("zip-central-name-differs.zip", renamed)
renamed = bytearray(deflated)
renamed[30:39] = b"other.txt"
save("zip-local-name-differs.zip", renamed)
# The central directory without its second entry, the end record still counting two.
two = archive([("liesmich.txt", b"x\n"), ("funde.gpx", GPX)])
first = two.find(b"PK\x01\x02")
second = two.find(b"PK\x01\x02", first + 4)
short = two[:second] + two[two.rfind(b"PK\x05\x06"):]
short[-22 + 12:-22 + 16] = struct.pack("<I", second - first)
save("zip-central-directory-short.zip", short)


class Unseekable(io.RawIOBase):
    """Written to as to a pipe: zipfile then puts the sizes after the data (a data descriptor)."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


pipe = Unseekable()
with zipfile.ZipFile(pipe, "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("funde.gpx", "w") as member:
        member.write(GPX)
save("zip-data-descriptor.zip", pipe.data)
crc = bytearray(archive(one, zipfile.ZIP_STORED))
crc[40] ^= 0x20
save("zip-bad-crc.zip", crc)

with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "funde.gpx")
    with open(source, "wb") as f:
        f.write(GPX)

    def tool(name, args):
        target = os.path.join(work, "out.zip")
        if os.path.exists(target):
            os.remove(target)
        subprocess.run(args + [target, "funde.gpx"], cwd=work, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.copy(target, os.path.join(corpus, name))

    if shutil.which("zip"):
        tool("zip-zip64.zip", ["zip", "-q", "-fz"])
        tool("zip-encrypted-zipcrypto.zip", ["zip", "-q", "-P", "geheim"])
    if shutil.which("7z"):
        tool("zip-7z-deflate64.zip", ["7z", "a", "-tzip", "-mm=Deflate64"])
        tool("zip-7z-ppmd.zip", ["7z", "a", "-tzip", "-mm=PPMd"])
        tool("zip-7z-aes256.zip", ["7z", "a", "-tzip", "-pgeheim", "-mem=AES256"])

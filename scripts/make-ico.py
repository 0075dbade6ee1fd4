#!/usr/bin/env python3
"""Writes a Windows icon from PNG images: 32 bits per pixel with alpha, 256x256 kept as PNG, the smaller sizes
as bitmaps, which every Windows version reads. Usage: make-ico.py OUT.ico IN.png...

The PNGs are those rsvg-convert writes (8-bit RGBA, not interlaced); nothing else is needed to read them."""
import struct
import sys
import zlib


def read_png_rgba(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: keine PNG-Datei')
    pos, idat, width = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f'{path}: nur 8-Bit-RGBA ohne Interlacing wird gelesen')
        elif kind == b'IDAT':
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        prev = line
    return width, height, rows, data


def bitmap_entry(width, height, rows):
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def ico_bytes(inputs):
    images = []
    for path in inputs:
        width, height, rows, png = read_png_rgba(path)
        images.append((width, height, png if width >= 256 else bitmap_entry(width, height, rows)))
    images.sort(key=lambda image: -image[0])
    offset = 6 + 16 * len(images)
    directory, blobs = struct.pack('<HHH', 0, 1, len(images)), b''
    for width, height, blob in images:
        directory += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    return directory + blobs


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    open(out, 'wb').write(ico_bytes(inputs))


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""The committed icon files and the Windows manifest: a PNG for each size of icons/sizes.txt, an .ico that holds exactly those images
(32 bits with alpha, 256 as PNG) as scripts/make-icons.sh writes it, and a manifest asking for the common
controls 6 and asInvoker. Usage: check_resources.py RESOURCES_DIR"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

resources = sys.argv[1]
sys.path.insert(0, os.path.join(resources, os.pardir, 'scripts'))
make_ico = __import__('make-ico')

SIZES = [int(line) for line in open(os.path.join(resources, 'icons', 'sizes.txt'))]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


pngs = [os.path.join(resources, 'icons', f'fundtage-{size}.png') for size in SIZES]
for size, path in zip(SIZES, pngs):
    width, height, rows, _ = make_ico.read_png_rgba(path)
    check((width, height) == (size, size), f'{path}: {width}x{height}')
    check(any(row[3::4] != b'\xff' * width for row in rows), f'{path}: kein durchsichtiger Teil')

ico = open(os.path.join(resources, 'fundtage.ico'), 'rb').read()
reserved, kind, count = struct.unpack('<HHH', ico[:6])
check((reserved, kind, count) == (0, 1, len(SIZES)), f'ico: Kopf {reserved} {kind} {count}')
for i in range(count):
    w, h, colours, _, planes, bits, length, offset = struct.unpack('<BBBBHHII', ico[6 + 16 * i:22 + 16 * i])
    size = w or 256
    image = ico[offset:offset + length]
    check(bits == 32, f'ico: {size} mit {bits} Bit')
    if size == 256:
        check(image.startswith(b'\x89PNG'), 'ico: 256 nicht als PNG')
    else:
        header = struct.unpack('<IiiHH', image[:16])
        check(header == (40, size, 2 * size, 1, 32), f'ico: {size} Bitmap-Kopf {header}')
check(sorted({(ico[6 + 16 * i] or 256) for i in range(count)}) == sorted(SIZES), 'ico: falsche Größen')
check(ico == make_ico.ico_bytes(pngs), 'ico: nicht aus den PNGs erzeugt (scripts/make-icons.sh)')

ns = {'v1': 'urn:schemas-microsoft-com:asm.v1', 'v3': 'urn:schemas-microsoft-com:asm.v3'}
manifest = ET.parse(os.path.join(resources, 'fundtage.manifest')).getroot()
own = manifest.find('v1:assemblyIdentity', ns)
check(own is not None and own.get('type') == 'win32' and own.get('processorArchitecture') == '*',
      'Manifest: eigene Identität')
dep = manifest.find('v1:dependency/v1:dependentAssembly/v1:assemblyIdentity', ns)
check(dep is not None and {k: dep.get(k) for k in ('type', 'name', 'version', 'processorArchitecture',
                                                    'publicKeyToken', 'language')} ==
      {'type': 'win32', 'name': 'Microsoft.Windows.Common-Controls', 'version': '6.0.0.0',
       'processorArchitecture': '*', 'publicKeyToken': '6595b64144ccf1df', 'language': '*'},
      'Manifest: Common Controls 6')
level = manifest.find('.//v3:requestedExecutionLevel', ns)
check(level is not None and level.get('level') == 'asInvoker' and level.get('uiAccess') == 'false',
      'Manifest: asInvoker')
text = open(os.path.join(resources, 'fundtage.manifest')).read()
check('dpiAware' not in text and 'supportedOS' not in text, 'Manifest: DPI oder Windows-Versionen')

for failure in failures:
    print('FEHLER:', failure)
print(f'{len(failures)} Prüfungen verfehlt' if failures else 'Symbole und Manifest in Ordnung')
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""icons.py KELM_ICO OUT_DIR SIZE...: the web app's icons, OUT_DIR/icon-SIZE.png,
from the game's own icon (the native build's kelm.ico): its 32x32 picture,
each pixel a square of SIZE/32 pixels, so that the pixel art stays crisp."""
import struct
import sys
import zlib

ART = 32


def art_from_ico(data):
    count = struct.unpack_from('<HHH', data, 0)[2]
    for i in range(count):
        width, height, _, _, _, bpp, _, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        if width == ART and height == ART and bpp == 32:
            header = struct.unpack_from('<I', data, offset)[0]
            pixels = data[offset + header:offset + header + ART * ART * 4]
            rows = []
            for y in range(ART):
                row = pixels[(ART - 1 - y) * ART * 4:(ART - y) * ART * 4]   # bottom-up, BGRA
                rows.append([(row[x + 2], row[x + 1], row[x], row[x + 3]) for x in range(0, ART * 4, 4)])
            return rows
    sys.exit('no 32x32 picture in the icon')


def png(rows):
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    ico, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    with open(ico, 'rb') as f:
        art = art_from_ico(f.read())
    for size in sizes:
        if size % ART:
            sys.exit(f'{size} is not a whole multiple of {ART}')
        step = size // ART
        rows = [[px for px in art[y // step] for _ in range(step)] for y in range(size)]
        with open(f'{out}/icon-{size}.png', 'wb') as f:
            f.write(png(rows))


main()

#!/usr/bin/env python3
"""Makes malformed variants of the resource file, kind by kind, and runs each
through kelm-sim (the difficulty answered, 600 ticks, a frame, a dump) with a
time limit. Every variant must be refused with kelm-sim's message (status 1)
or accepted and played (status 0): a crash, a sanitizer report or a hang is a
failure, and is kept.

  tools/dev/fuzz/variants.py --sim build/kelm-sim --data build/media/kelmdata.dat \\
      --count 3400 --seed 1 --out /tmp/variants

The packed copies are made with the library's dat tool. Prints a table of
outcomes by kind; exits 1 on any failure.
"""
import argparse
import collections
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SCRIPT = b"answer 4\ntick 600\nframe\ndump\n"
TYPES = [b"BMP ", b"FONT", b"SAMP", b"MIDI", b"PAL ", b"FILE", b"DATA", b"RLE ", b"CMP ", b"XCMP", b"prop",
         b"\xff\xff\xff\xff"]
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "layout", "resource_table.h")


def table_rows(path=TABLE):
    """The rows of the game's resource table: (name, first index, count)."""
    with open(path) as f:
        rows = [(n, int(i), int(c)) for n, i, c in re.findall(r"^\s*X\((OBJ_\w+),\s*(\d+),\s*(\d+),", f.read(), re.M)]
    if not rows:
        sys.exit("variants.py: no rows found in " + path)
    return rows


def unused_indices(rows):
    """The indices the game never reads: the spares, or the one past the table's
    end when there are none (the variants then add an object there)."""
    end = max(i + c for _, i, c in rows)
    used = {k for _, i, c in rows for k in range(i, i + c)}
    return [k for k in range(end) if k not in used] or [end]


UNUSED = unused_indices(table_rows())


def be32(b, at):
    return struct.unpack_from(">i", b, at)[0]


class Obj:
    def __init__(self, props, type_, stored, size, body):
        self.props, self.type, self.stored, self.size, self.body = props, type_, stored, size, body

    def copy(self):
        return Obj(list(self.props), self.type, self.stored, self.size, bytearray(self.body))

    def bytes(self, fix=True):
        out = bytearray()
        for pid, text in self.props:
            out += b"prop" + pid + struct.pack(">I", len(text)) + text
        stored, size = (len(self.body), len(self.body)) if fix else (self.stored, self.size)
        out += self.type + struct.pack(">ii", stored, size) + self.body
        return bytes(out)


def parse_list(b, at):
    """The objects of a file body at `at`: (objects, end)."""
    count = be32(b, at)
    at += 4
    objs = []
    for _ in range(count):
        props = []
        while b[at:at + 4] == b"prop":
            n = be32(b, at + 8)
            props.append((b[at + 4:at + 8], b[at + 12:at + 12 + n]))
            at += 12 + n
        stored, size = be32(b, at + 4), be32(b, at + 8)
        length = size if size >= 0 else stored
        objs.append(Obj(props, b[at:at + 4], stored, size, bytearray(b[at + 12:at + 12 + length])))
        at += 12 + length
    return objs, at


def file_of(objs, count=None, fix=True, packed_header=b"slh."):
    out = bytearray(packed_header + b"ALL.")
    out += struct.pack(">i", len(objs) if count is None else count)
    for o in objs:
        out += o.bytes(fix)
    return bytes(out)


def nested_body(objs):
    out = bytearray(struct.pack(">i", len(objs)))
    for o in objs:
        out += o.bytes()
    return out


def flip(rng, data, n=None):
    b = bytearray(data)
    for _ in range(n or rng.randint(1, 8)):
        i = rng.randrange(len(b))
        b[i] ^= rng.randint(1, 255)
    return bytes(b)


def odd_int(rng):
    return rng.choice([0, 1, -1, 2, 0x7FFFFFFF, -0x80000000, 0x7FFFFF00, 65535, 65536, -2,
                       rng.randint(-2**31, 2**31 - 1), rng.randint(0, 4096)])


class Maker:
    def __init__(self, plain, c1, c2, rng):
        self.plain, self.c1, self.c2, self.rng = plain, c1, c2, rng
        self.objs, _ = parse_list(plain, 8)
        if max(UNUSED) >= len(self.objs):
            self.objs.append(Obj([], b"DATA", 3, 3, bytearray(b"\1\2\3")))
        self.c1_objs, _ = parse_list(c1, 8)

    def pick(self, types=None):
        choices = [i for i, o in enumerate(self.objs) if types is None or o.type in types]
        i = self.rng.choice(choices)
        objs = [o.copy() for o in self.objs]
        return objs, i

    # The kinds.
    def truncate(self):
        src = self.rng.choice([self.plain, self.c1, self.c2])
        return src[:self.rng.randrange(len(src))]

    def flip_bytes(self):
        return flip(self.rng, self.rng.choice([self.plain, self.c1, self.c2]))

    def size_fields(self):
        objs, i = self.pick()
        o = objs[i]
        o.stored, o.size = len(o.body), len(o.body)
        which = self.rng.choice(["stored", "size", "both"])
        delta = self.rng.choice([-16, -2, -1, 1, 2, 7, 16, None])
        for f in (["stored", "size"] if which == "both" else [which]):
            setattr(o, f, getattr(o, f) + delta if delta is not None else odd_int(self.rng))
        return file_of(objs, fix=False)

    def retype(self):
        objs, i = self.pick()
        objs[i].type = self.rng.choice(TYPES + [bytes(self.rng.randrange(256) for _ in range(4))])
        return file_of(objs)

    def bitmap_header(self):
        objs, i = self.pick([b"BMP "])
        o = objs[i]
        depth = self.rng.choice([1, 4, 8, 12, 15, 16, 24, 32, -32, -8, -24, 0, 64, self.rng.randint(-32768, 32767)])
        w = self.rng.choice([0, 1, 320, 4096, 4097, 65535, self.rng.randint(0, 65535), struct.unpack_from(">H", o.body, 2)[0]])
        h = self.rng.choice([0, 1, 240, 4096, 65535, self.rng.randint(0, 65535), struct.unpack_from(">H", o.body, 4)[0]])
        o.body[0:6] = struct.pack(">hHH", depth, w, h)
        if self.rng.random() < 0.5:
            # A body that matches what the header says, as far as a sane size allows.
            per = {8: 1, 15: 2, 16: 2, 24: 3, 32: 3, -32: 4}.get(depth, 1)
            n = min(per * w * h, 1 << 22)
            o.body[6:] = bytes(self.rng.randrange(256) for _ in range(min(n, 64))) * (n // 64 + 1)
            del o.body[6 + n:]
        return file_of(objs)

    def bitmap_body(self):
        objs, i = self.pick([b"BMP "])
        o = objs[i]
        if self.rng.random() < 0.5:
            del o.body[self.rng.randrange(6, len(o.body)):]
        else:
            o.body += bytes(self.rng.randint(1, 40))
        return file_of(objs)

    def font(self):
        objs, i = self.pick([b"FONT"])
        b = objs[i].body
        what = self.rng.randrange(6)
        if what == 0:
            struct.pack_into(">H", b, 2, self.rng.choice([0, 2, 3, 65535, self.rng.randrange(65536)]))
        elif what == 1:
            b[4] = self.rng.choice([0, 1, 2, 8, 15, 16, 24, 32, 255, self.rng.randrange(256)])
        elif what == 2:
            first, last = struct.unpack_from(">ii", b, 5)
            first, last = self.rng.choice([(last, first), (-5, last), (first, 0x7FFFFFFF), (first, first - 1),
                                           (first + 1, last), (first, last + 1), (0, 0x10FFFF),
                                           (odd_int(self.rng), odd_int(self.rng))])
            struct.pack_into(">ii", b, 5, first, last)
        elif what == 3:
            # Step to a random glyph of the first range: w, h, then its bits or pixels.
            mono = b[4] in (1, 255)
            at = 13
            for _ in range(self.rng.randrange(95)):
                w, h = struct.unpack_from(">HH", b, at)
                at += 4 + ((w + 7) // 8 * h if mono else w * h)
            struct.pack_into(">HH", b, at, self.rng.choice([0, 1, 6, 64, 65, 255, 256, 40000, 65535]),
                             self.rng.choice([0, 1, 9, 64, 65, 255, 256, 40000, 65535]))
        elif what == 4:
            del b[self.rng.randrange(2, len(b)):]
        else:
            struct.pack_into(">h", b, 0, self.rng.choice([1, 8, -1, -8, 100]))
        return file_of(objs)

    def sample(self):
        objs, i = self.pick([b"SAMP"])
        b = objs[i].body
        what = self.rng.randrange(4)
        if what == 0:
            struct.pack_into(">h", b, 0, self.rng.choice([8, 16, -8, -16, 24, 0, 12, 32, -32768]))
        elif what == 1:
            struct.pack_into(">H", b, 2, self.rng.choice([0, 1, 8000, 65535]))
        elif what == 2:
            struct.pack_into(">I", b, 4, self.rng.choice([0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x40000000,
                                                           struct.unpack_from(">I", b, 4)[0] + self.rng.choice([-1, 1])]))
        else:
            n = struct.unpack_from(">I", b, 4)[0] * self.rng.choice([2, 4]) + 8
            b.extend(bytes(max(0, min(n - len(b), 1 << 22))))
        return file_of(objs)

    def midi(self):
        objs, i = self.pick([b"MIDI"])
        b = objs[i].body
        what = self.rng.randrange(5)
        if what == 0:
            struct.pack_into(">H", b, 0, self.rng.choice([0, 1, 65535]))
            return file_of(objs)
        # Track t's length field and data.
        at, tracks = 2, []
        for _ in range(32):
            n = be32(b, at)
            tracks.append((at, n))
            at += 4 + n
        live = [t for t in tracks if t[1] > 0] or tracks
        field, n = self.rng.choice(live)
        if what == 1:
            struct.pack_into(">i", b, field, self.rng.choice([-1, -100, 0x7FFFFFFF, n + 1, n - 1, n * 2, 0]))
        elif what == 2 and n > 0:
            for _ in range(self.rng.randint(1, 4)):
                b[field + 4 + self.rng.randrange(n)] = self.rng.randrange(256)
        elif what == 3 and n > 0:
            cut = self.rng.randrange(n)
            del b[field + 4 + cut:field + 4 + n]
            struct.pack_into(">i", b, field, cut)
        else:
            # Every delta time zero: a tune that takes no time.
            data = b[field + 4:field + 4 + n]
            b[field + 4:field + 4 + n] = bytes(0 if j == 0 else c for j, c in enumerate(data))
            if n > 4:
                struct.pack_into(">i", b, field, 4)
                b[field + 4:field + 4 + n] = bytes([0, 0xFF, 0x2F, 0])
        return file_of(objs)

    def palette(self):
        objs, i = self.pick([b"PAL "])
        o = objs[i]
        what = self.rng.randrange(3)
        if what == 0:
            for _ in range(self.rng.randint(1, 5)):
                o.body[self.rng.randrange(len(o.body))] = self.rng.randint(64, 255)
        elif what == 1:
            del o.body[self.rng.randrange(len(o.body)):]
        else:
            o.type = self.rng.choice([b"FONT", b"BMP ", b"SAMP", b"MIDI", b"FILE", b"RLE ", b"DATA"])
        return file_of(objs)

    def nested(self):
        objs, i = self.pick()
        slot = self.rng.choice(UNUSED + [i])
        inner = [self.objs[self.rng.randrange(len(self.objs))].copy() for _ in range(self.rng.randint(0, 4))]
        body = nested_body(inner)
        for _ in range(self.rng.randint(0, 7)):
            body = nested_body([Obj([], b"FILE", 0, 0, bytearray(body))])
        body = bytearray(body)
        what = self.rng.randrange(4)
        if what == 0 and body:
            body = bytearray(flip(self.rng, body, self.rng.randint(1, 3)))
        elif what == 1:
            struct.pack_into(">i", body, 0, odd_int(self.rng))
        elif what == 2 and len(body) > 16:
            at = self.rng.randrange(4, len(body) - 4)
            struct.pack_into(">i", body, at, odd_int(self.rng))
        objs[slot] = Obj([], b"FILE", 0, 0, body)
        return file_of(objs)

    def packed_object(self):
        objs = [o.copy() for o in self.c1_objs]
        i = self.rng.randrange(len(objs))
        o = objs[i]
        what = self.rng.randrange(3)
        if what == 0 and o.body:
            o.body = bytearray(flip(self.rng, o.body, self.rng.randint(1, 4)))
        elif what == 1:
            o.stored += self.rng.choice([-3, -1, 1, 5])
        else:
            o.size += self.rng.choice([-3, -1, 1, 5, 0x40000000])
        return file_of(objs, count=len(objs), fix=False)

    def packed_whole(self):
        what = self.rng.randrange(3)
        if what == 0:
            return flip(self.rng, self.c2[:4]) + self.c2[4:] if self.rng.random() < 0.2 else \
                self.c2[:4] + flip(self.rng, self.c2[4:])
        if what == 1:
            return self.c2[:self.rng.randrange(4, len(self.c2))]
        b = bytearray(self.c2)
        at = self.rng.randrange(4, len(b) - 64)
        b[at:at + 64] = bytes(self.rng.randrange(256) for _ in range(64))
        return bytes(b)

    def properties(self):
        objs, i = self.pick()
        o = objs[i]
        what = self.rng.randrange(3)
        if what == 0 and o.props:
            pid, text = o.props[0]
            o.props[0] = (pid, text)
            raw = file_of(objs)
            at = raw.index(b"prop" + pid + struct.pack(">I", len(text)) + text)
            b = bytearray(raw)
            struct.pack_into(">i", b, at + 8, self.rng.choice([-1, len(text) + 1, len(text) - 1, 0x7FFFFFFF, 1 << 20]))
            return bytes(b)
        if what == 1:
            o.props.append((bytes(self.rng.randrange(256) for _ in range(4)), bytes(self.rng.randrange(256) for _ in range(self.rng.randint(0, 300)))))
        else:
            o.props.append((b"\xff\xff\xff\xff", b"x"))
        return file_of(objs)

    def count(self):
        return file_of([o.copy() for o in self.objs], count=self.rng.choice([0, 1, len(self.objs) - 1, len(self.objs) + 1,
                                                                        len(self.objs) + 2, 4097, -1, 0x7FFFFFFF]))

    def splice(self):
        objs = [o.copy() for o in self.objs]
        i, j = self.rng.randrange(len(objs)), self.rng.randrange(len(objs))
        what = self.rng.randrange(3)
        if what == 0:
            del objs[i]
        elif what == 1:
            objs.insert(i, objs[j].copy())
        else:
            objs[i], objs[j] = objs[j], objs[i]
        return file_of(objs)

    def sprites(self):
        """An RLE or compiled sprite made from a bitmap, in an unused slot, then damaged."""
        objs, i = self.pick([b"BMP "])
        src = objs[i].body
        w, h = struct.unpack_from(">HH", src, 2)
        kind = self.rng.choice([b"RLE ", b"CMP ", b"XCMP"])
        if kind == b"RLE ":
            runs = bytearray()
            for y in range(h):
                row = src[6 + y * w:6 + (y + 1) * w]
                x = 0
                while x < w:
                    solid = row[x] != 0
                    n = 1
                    while x + n < w and (row[x + n] != 0) == solid and n < 127:
                        n += 1
                    runs += struct.pack(">b", n if solid else -n)
                    if solid:
                        runs += row[x:x + n]
                    x += n
                runs += b"\0"
            body = bytearray(struct.pack(">hHHi", 8, w, h, len(runs)) + runs)
        else:
            body = bytearray(src)
        if self.rng.random() < 0.8:
            body = bytearray(flip(self.rng, body, self.rng.randint(1, 3)))
        objs[self.rng.choice(UNUSED)] = Obj([], kind, 0, 0, body)
        return file_of(objs)

    KINDS = ["truncate", "flip_bytes", "size_fields", "retype", "bitmap_header", "bitmap_body", "font", "sample",
             "midi", "palette", "nested", "packed_object", "packed_whole", "properties", "count", "splice", "sprites"]


def run_one(sim, path, timeout):
    try:
        p = subprocess.run([sim, "--data", path], input=SCRIPT, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "hang", ""
    err = p.stderr.decode(errors="replace")
    if "Sanitizer" in err or "runtime error:" in err:
        return "sanitizer", err[-2000:]
    if p.returncode == 0:
        return "played", ""
    if p.returncode == 1 and "cannot use the resource file" in err:
        return "refused", ""
    return "crash %d" % p.returncode, err[-2000:]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--count", type=int, default=3400)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", required=True, help="folder for the variants; failures stay there")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--keep", action="store_true", help="keep every variant, not only the failures")
    ap.add_argument("--kinds", default=",".join(Maker.KINDS), help="comma-separated kinds to make (default all)")
    a = ap.parse_args()

    os.makedirs(a.out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="kelm-variants-")
    try:
        plain = open(a.data, "rb").read()
        packed = {}
        for how in ("c1", "c2"):
            path = os.path.join(tmp, how + ".dat")
            shutil.copy(a.data, path)
            subprocess.run(["dat", path, "-" + how, "-n0"], check=True, capture_output=True)
            packed[how] = open(path, "rb").read()
    finally:
        shutil.rmtree(tmp)
    maker = Maker(plain, packed["c1"], packed["c2"], random.Random(a.seed))
    jobs = []
    kinds = a.kinds.split(",")
    for kind in kinds:
        if kind not in Maker.KINDS:
            ap.error("no kind %s; the kinds are %s" % (kind, ", ".join(Maker.KINDS)))
    for n in range(a.count):
        kind = kinds[n % len(kinds)]
        path = os.path.join(a.out, "%s-%05d.dat" % (kind, n))
        with open(path, "wb") as f:
            f.write(getattr(maker, kind)())
        jobs.append((kind, path))

    table = collections.defaultdict(collections.Counter)
    failures = []
    sim = os.path.abspath(a.sim)
    with ThreadPoolExecutor(a.jobs) as pool:
        for (kind, path), (outcome, err) in zip(jobs, pool.map(lambda j: run_one(sim, j[1], a.timeout), jobs)):
            table[kind][outcome] += 1
            if outcome in ("played", "refused"):
                if not a.keep:
                    os.remove(path)
            else:
                failures.append((path, outcome, err))

    outcomes = sorted({o for c in table.values() for o in c})
    print("%-14s" % "kind" + "".join("%10s" % o for o in outcomes))
    for kind in kinds:
        print("%-14s" % kind + "".join("%10d" % table[kind][o] for o in outcomes))
    print("%-14s" % "all" + "".join("%10d" % sum(table[k][o] for k in table) for o in outcomes))
    for path, outcome, err in failures:
        print("FAILED %s: %s\n%s" % (outcome, path, err))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes a long random kelm-sim script, the same one for the same seed.

    tools/dev/sim/random_script.py SEED [--steps N] [--saves DIR]

The script answers the dialog, then moves the pointer, presses buttons and
keys, runs ticks, sets World scalars and pool slots now and then (a weak door,
fast spawning, a late fade, so that a run reaches the broken door and the end
of the game), and dumps and composes frames along the way; with --saves every
composed frame is also saved into DIR as frame-NNNN.pcx.

Two builds of kelm-sim that must behave alike are compared by running both on
the same scripts (with and without --sound) and comparing their output and
saved frames byte for byte, e.g.

    tools/dev/sim/random_script.py 7 --saves a > s.txt
    (cd a && old/kelm-sim --data D < ../s.txt > out.txt)
    (cd b && new/kelm-sim --data D < ../s.txt > out.txt)   # with --saves b
    cmp a/out.txt b/out.txt && diff -r a b
"""
import argparse
import random

KEYS = ["1", "2", "3", "4", "SPACE", "LEFT", "RIGHT", "DOWN", "F12", "ESC"]


def script(seed, steps, saves):
    r = random.Random(seed)
    out = ["srand %d" % r.randrange(1 << 31)]
    if r.random() < 0.3:
        # Odd starts: a weak door, fast spawning, little ammunition.
        out.append("set door_strength %d" % r.choice([300, 1000, 2000]))
        out.append("set spawn_interval %d" % r.choice([1, 5, 20]))
        out.append("set bomb_ammo %d" % r.choice([0, 3, 40]))
    out.append("answer %d" % r.randint(1, 4))
    # Random aim kills few attackers, so most runs hold the door up by hand and
    # spawn slowly, to play on for long; the rest are lost early and fade out.
    holding = r.random() < 0.7
    if holding:
        out.append("set spawn_interval %d" % r.choice([150, 300]))
    held = set()
    frames = 0
    for _ in range(steps):
        p = r.random()
        if p < 0.35:
            out.append("mouse %d %d %d" % (r.randint(-20, 340), r.randint(-20, 260), r.choice([0, 0, 1, 2, 3])))
        elif p < 0.5:
            k = r.choice(KEYS[:8] if r.random() < 0.97 else KEYS)
            down = 0 if k in held else 1
            (held.discard if k in held else held.add)(k)
            out.append("key %s %d" % (k, down))
        elif p < 0.8:
            out.append("tick %d" % r.choice([1, 1, 2, 5, 13, 40]))
        elif p < 0.87:
            out.append("frame")
            if saves:
                out.append("save %s/frame-%04d.pcx" % (saves, frames))
                frames += 1
        elif p < 0.94:
            out.append("dump")
        elif p < 0.95:
            # The door mended now and then, so that play goes on for long.
            out.append("set door_strength %d" % (4000 if holding else r.choice([30, 2000])))
        elif p < 0.98:
            out.append("set %s" % r.choice([
                                "spawn_countdown 1",
                "player_x %.3f" % r.uniform(-10, 330),
                "walker_x %.3f" % r.uniform(-20, 330),
                "cloud_x %.3f" % r.uniform(-50, 400),
                "weapon %d" % r.choice([0, 2]),
                "score %d" % r.randint(0, 1 << 30),
                "fade_ticks %d" % r.choice([40, 320]),
            ]))
        else:
            slot = r.randint(0, 15)
            out.append("enemy %d x=%.3f y=%.3f state=%d dir=%d frame=%d" % (
                slot, r.uniform(0, 320), r.uniform(140, 240), r.choice([0, 0, 0, 6]),
                r.randint(0, 7), r.randint(0, 3)))
    out.append("tick 60")
    out.append("frame")
    if saves:
        out.append("save %s/frame-%04d.pcx" % (saves, frames))
    out.append("dump")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("seed", type=int)
    ap.add_argument("--steps", type=int, default=3000)
    ap.add_argument("--saves", default="")
    a = ap.parse_args()
    print(script(a.seed, a.steps, a.saves), end="")


if __name__ == "__main__":
    main()

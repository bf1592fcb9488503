#!/usr/bin/env python3
"""Where the aim frame reaches from each stretch of the wall, as the game has it.

Stands the defender on every walkable column through kelm-sim, reads the aim
frame the game computes there, and prints a Markdown table with one row per
stretch (columns whose wall row is the same; a run of steps is one stair):
the frame's sides and bottom row, and whether it takes in the gate, the
field's bottom corners and the bonus walker's path.

    tools/dev/sim/aim_reach.py [--sim build/kelm-sim] [--data FILE]
"""
import argparse
import json
import os
import subprocess
import sys

FIELD_W, FIELD_H = 320, 240
AIM_TOP = 129           # the frame's top row, whatever the stretch
GATE = (148, 179)       # the gate's columns
WALKER_ROW = 224        # the row the bonus walker's feet pace along


def frames(sim, data):
    """(column, wall row, left, right, bottom) for every walkable column."""
    lines = ["answer 4", "dump"]
    for x in range(FIELD_W):
        lines += [f"set player_x {x}", f"set player_target_x {x}", "tick", "dump"]
    # kelm-sim finds media/kelmdata.dat from its own build folder, as the game does.
    args = [os.path.abspath(sim)] + (["--data", os.path.abspath(data)] if data else [])
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True,
                         cwd=os.path.dirname(os.path.abspath(sim)))
    dumps = [json.loads(line) for line in out.stdout.splitlines()]
    lo, hi = int(dumps[0]["wall_min_x"]), int(dumps[0]["wall_max_x"])
    rows = []
    for x, d in enumerate(dumps[1:]):
        if lo <= x <= hi and d["player_x"] == x:
            h, bottom = d["aim_half_width"], d["aim_bottom"]
            # The frame's bottom row goes with the wall row one for one: it keys the stretch.
            rows.append((x, bottom, x - h, x + h, bottom))
    return rows


def stretches(rows):
    """Runs of columns with the same frame; runs of one- or two-column steps join into stairs."""
    runs = []
    for x, key, left, right, bottom in rows:
        if runs and runs[-1]["key"] == key and runs[-1]["last"] == x - 1:
            runs[-1]["last"] = x
            runs[-1]["cols"].append((x, left, right, bottom))
        else:
            runs.append({"key": key, "first": x, "last": x, "cols": [(x, left, right, bottom)]})
    merged = []
    for run in runs:
        step = run["last"] - run["first"] < 2
        if step and merged and merged[-1]["stair"]:
            merged[-1]["last"] = run["last"]
            merged[-1]["cols"] += run["cols"]
        else:
            merged.append({"stair": step, "first": run["first"], "last": run["last"], "cols": list(run["cols"])})
    return merged


def share(cols, test):
    n = sum(1 for c in cols if test(*c))
    return "yes" if n == len(cols) else "no" if n == 0 else "part"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", default="build/kelm-sim")
    ap.add_argument("--data", default=None)
    a = ap.parse_args()
    rows = frames(a.sim, a.data)
    if not rows:
        sys.exit("no walkable column")
    print("| Columns | Frame: sides | Frame: bottom row | Whole gate | Bottom-left corner | Bottom-right corner | Walker's path |")
    print("|---|---|---|---|---|---|---|")
    for s in stretches(rows):
        cols = s["cols"]
        lefts = [max(0, c[1]) for c in cols]
        rights = [min(FIELD_W - 1, c[2]) for c in cols]
        bottoms = [min(FIELD_H - 1, c[3]) for c in cols]
        span = lambda v: f"{min(v)}" if min(v) == max(v) else f"{min(v)}–{max(v)}"
        name = f"{s['first']}–{s['last']}" + (" (stairs)" if s["stair"] else "")
        print(f"| {name} | {span(lefts)} to {span(rights)} | {span(bottoms)} "
              f"| {share(cols, lambda x, l, r, b: l <= GATE[0] and r >= GATE[1])} "
              f"| {share(cols, lambda x, l, r, b: l <= 0 and b >= FIELD_H - 1)} "
              f"| {share(cols, lambda x, l, r, b: r >= FIELD_W - 1 and b >= FIELD_H - 1)} "
              f"| {share(cols, lambda x, l, r, b: b >= WALKER_ROW)} |")


if __name__ == "__main__":
    main()

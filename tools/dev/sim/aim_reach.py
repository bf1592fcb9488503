#!/usr/bin/env python3
"""What the defender can shoot from each stretch of the wall, measured by firing.

Stands the defender on every walkable column through kelm-sim and reads the aim
frame the game computes there. Then, from each column, fires arrows and bombs as
a player would, through the game's own rules, at figures placed where a player
wants to reach: an attacker battering at each end of the gate, an attacker in
each bottom corner of the field, and the bonus walker coming by at places 8
pixels apart under the frame and up to 40 beside it. A shot is aimed at the
figure (an arrow at its middle, a bomb at its feet; the walker where he will be
when the shot comes down), or at the point of the frame nearest to it where the
frame does not take it in. Arrows strike any figure they pass through on their
way and a blast reaches 32 pixels while it burns, so shots reach further than
the frame.

Prints a Markdown table with one row per stretch (columns whose wall row is
the same; a run of steps is one stair): the frame's sides and bottom row, and for
arrows / bombs whether they reach the whole gate, the two bottom corners and the
walker: "yes" from every column of the stretch, "no" from none, otherwise the
columns they reach it from.

    tools/dev/sim/aim_reach.py [--sim build/kelm-sim] [--data FILE] [--columns]

--columns prints every column's hits as well, on standard error.
"""
import argparse
import json
import math
import os
import subprocess
import sys

FIELD_W, FIELD_H = 320, 240
AIM_TOP = 129           # the frame's top row, whatever the stretch
GATE = (148, 179)       # the gate's columns
DOOR_ROW = 134          # attackers batter the gate standing on this row
WALKER_ROW = 224        # the row the bonus walker's feet pace along
WALKER_PATH = (-16, 336)
# The flat stretches west to east, as the castle is built; stairs join them.
STRETCH_NAMES = ["west curtain", "west tower", "gallery", "east tower", "east curtain"]

# What a player learns by watching, used only to aim ahead of the walker: how fast
# the shots fly and he walks, and where the bow is (the frame's bottom row is 267
# less the wall row the defender stands on, the bow 8 rows above it). A lead a
# little off is covered by the spread of his places.
ARROW, BOMB = 0, 2
SPEED = {ARROW: 2.0, BOMB: 0.6}
WALKER_STEP = 0.25
AIM_BOTTOM_FROM_ROW_0 = 267
LAUNCH_HEIGHT = 8
# A blast burns four frames of 21 ticks: the walker may walk into it.
BLAST_TICKS = 4 * 21 + 2
WALKER_SPREAD = 40      # pixels either side of the frame where the walker is tried
WALKER_PITCH = 8        # pixels between two of his tried places
WALKER_POINTS = 500     # a hit on answer 4
# An attacker that stands where it is put: battering, so it never walks off.
STANDING = 5
DYING = 6


def run_sim(sim, data, lines):
    # kelm-sim finds media/kelmdata.dat from its own build folder, as the game does.
    args = [os.path.abspath(sim)] + (["--data", os.path.abspath(data)] if data else [])
    out = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True,
                         cwd=os.path.dirname(os.path.abspath(sim)))
    return [json.loads(line) for line in out.stdout.splitlines()]


def frames(sim, data):
    """(column, left, right, bottom) of the frame on every walkable column."""
    lines = ["answer 4", "dump"]
    for x in range(FIELD_W):
        lines += [f"set player_x {x}", f"set player_target_x {x}", "tick", "dump"]
    dumps = run_sim(sim, data, lines)
    lo, hi = int(dumps[0]["wall_min_x"]), int(dumps[0]["wall_max_x"])
    return [(x, x - d["aim_half_width"], x + d["aim_half_width"], d["aim_bottom"])
            for x, d in enumerate(dumps[1:]) if lo <= x <= hi and d["player_x"] == x]


def aim_point(frame, x, y):
    """The point a player clicks for (x, y): itself, or the frame's nearest point."""
    _, left, right, bottom = frame
    left, right, bottom = max(0, left), min(FIELD_W - 1, right), min(FIELD_H - 1, bottom)
    return min(max(round(x), left), right), min(max(round(y), AIM_TOP), bottom)


def flight_ticks(frame, weapon, ax, ay):
    column, _, _, bottom = frame
    bow_row = AIM_BOTTOM_FROM_ROW_0 - bottom - LAUNCH_HEIGHT
    return math.ceil(math.hypot(ax - column, ay - bow_row) / SPEED[weapon]) + 1


def shot(weapon, ax, ay, ticks):
    """One shot from a quiet bow and empty pools, then the ticks that decide it."""
    return [f"set weapon {weapon}", "set arrow_cooldown 0", "set bomb_cooldown 0",
            "shot 0 state=-1", "set shot_next 0", "explosion 0 state=-1", "set explosion_next 0",
            f"mouse {ax} {ay} 1", "tick", f"mouse {ax} {ay} 0", f"tick {ticks}"]


def enemy_trial(frame, weapon, x, y):
    """An attacker standing with its feet at (x, y), the walker far away; the dump
    after the shot shows it falling if it was struck."""
    ax, ay = aim_point(frame, x, y - (10 if weapon == ARROW else 0))
    return ([f"enemy 0 state={STANDING} x={x} y={y} lift=0 inside=0 frame=0 anim_timer=20",
             "set walker_x -1000", "set walker_dir 0"] +
            shot(weapon, ax, ay, flight_ticks(frame, weapon, ax, ay) + 2) + ["dump"])


def walker_trials(frame, weapon):
    """The walker coming to each place under and beside the frame; the dump after
    them scores his hits. He walks east: on the defender's two sides the shots meet
    him coming and going, as they would on one side walking either way."""
    _, left, right, _ = frame
    lines = ["enemy 0 state=-1", "set score 0"]
    first = max(WALKER_PATH[0], left - WALKER_SPREAD)
    for x in range(first, min(WALKER_PATH[1], right + WALKER_SPREAD) + 1, WALKER_PITCH):
        ax, ay = aim_point(frame, x, WALKER_ROW - (8 if weapon == ARROW else 0))
        ticks = flight_ticks(frame, weapon, ax, ay)
        lines += [f"set walker_x {x - WALKER_STEP * ticks}", "set walker_dir 0",
                  "set walker_hit 0", "set walker_frame 0", "set walker_timer 20"]
        lines += shot(weapon, ax, ay, ticks + (BLAST_TICKS if weapon == BOMB else 2))
    return lines + ["dump"]


def struck(dumps):
    """Attackers the shots killed: falling, or fallen and gone."""
    return sum(1 for d in dumps if all(e["state"] == DYING for e in d["enemies"] if e["slot"] == 0))


# name: (trials of one weapon from one frame, hits read from their dumps)
TARGETS = {
    # Between the gate's two ends an attacker is nearer the frame than at one of them.
    "gate": (lambda f, w: enemy_trial(f, w, GATE[0], DOOR_ROW) + enemy_trial(f, w, GATE[1], DOOR_ROW), None),
    "bottom-left": (lambda f, w: enemy_trial(f, w, 0, FIELD_H - 1), None),
    "bottom-right": (lambda f, w: enemy_trial(f, w, FIELD_W - 1, FIELD_H - 1), None),
    "walker": (walker_trials, lambda dumps: dumps[0]["score"] // WALKER_POINTS),
}


def fire(sim, data, cols):
    """{(column, target, weapon): hits} over every column's trials."""
    # No attacker comes of his own, the gate never breaks and the bow never runs dry.
    lines = ["answer 4", "set spawn_countdown 2000000000", "set door_strength 2000000000",
             "set arrow_ammo 2000000000", "set bomb_ammo 2000000000"]
    groups = []
    for frame in cols:
        x = frame[0]
        lines += [f"set player_x {x}", f"set player_target_x {x}", "tick"]
        for name, (trials, _) in TARGETS.items():
            for weapon in (ARROW, BOMB):
                group = trials(frame, weapon)
                lines += group
                groups.append((x, name, weapon, group.count("dump")))
    dumps = iter(run_sim(sim, data, lines))
    hits = {}
    for x, name, weapon, count in groups:
        ds = [next(dumps) for _ in range(count)]
        if any(d["player_x"] != x for d in ds):
            sys.exit(f"the defender left column {x}")
        read = TARGETS[name][1] or struck
        hits[(x, name, weapon)] = read(ds)
    return hits


def stretches(cols):
    """Runs of columns with the same frame bottom (it goes with the wall row one for
    one); runs of one- or two-column steps join into stairs."""
    runs = []
    for c in cols:
        if runs and runs[-1]["key"] == c[3] and runs[-1]["cols"][-1][0] == c[0] - 1:
            runs[-1]["cols"].append(c)
        else:
            runs.append({"key": c[3], "cols": [c]})
    merged = []
    for run in runs:
        step = len(run["cols"]) <= 2
        if step and merged and merged[-1]["stair"]:
            merged[-1]["cols"] += run["cols"]
        else:
            merged.append({"stair": step, "cols": list(run["cols"])})
    flat = [s for s in merged if not s["stair"]]
    for s in merged:
        first, last = s["cols"][0][0], s["cols"][-1][0]
        s["name"] = f"{first}–{last}"
        if s["stair"]:
            s["name"] += " (stairs)"
        elif len(flat) == len(STRETCH_NAMES):
            s["name"] += ": " + STRETCH_NAMES[flat.index(s)]
    return merged


def share(cols, test):
    """yes, no, or the columns it holds from, in runs."""
    held = [c[0] for c in cols if test(c)]
    if len(held) in (0, len(cols)):
        return "yes" if held else "no"
    runs = []
    for x in held:
        if runs and runs[-1][1] == x - 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return ", ".join(f"{a}" if a == b else f"{a}–{b}" for a, b in runs)


def table(cols, hits):
    reached = {
        "Whole gate": lambda x, w: hits[(x, "gate", w)] == 2,
        "Bottom-left corner": lambda x, w: hits[(x, "bottom-left", w)] > 0,
        "Bottom-right corner": lambda x, w: hits[(x, "bottom-right", w)] > 0,
        "Walker": lambda x, w: hits[(x, "walker", w)] > 0,
    }
    out = ["| Columns | Frame: sides | Frame: bottom row | "
           + " | ".join(f"{name}: arrows / bombs" for name in reached) + " |",
           "|---" * (3 + len(reached)) + "|"]
    for s in stretches(cols):
        c = s["cols"]
        span = lambda v: f"{min(v)}" if min(v) == max(v) else f"{min(v)}–{max(v)}"
        sides = f"{span([max(0, f[1]) for f in c])} to {span([min(FIELD_W - 1, f[2]) for f in c])}"
        cells = [" / ".join(share(c, lambda f: test(f[0], w)) for w in (ARROW, BOMB)) for test in reached.values()]
        out.append(f"| {s['name']} | {sides} | {span([min(FIELD_H - 1, f[3]) for f in c])} | "
                   + " | ".join(cells) + " |")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", default="build/kelm-sim")
    ap.add_argument("--data", default=None)
    ap.add_argument("--columns", action="store_true", help="every column's hits on standard error")
    a = ap.parse_args()
    cols = frames(a.sim, a.data)
    if not cols:
        sys.exit("no walkable column")
    hits = fire(a.sim, a.data, cols)
    if a.columns:
        for x, *_ in cols:
            print(x, " ".join(f"{name}:{hits[(x, name, ARROW)]}/{hits[(x, name, BOMB)]}" for name in TARGETS),
                  file=sys.stderr)
    print("\n".join(table(cols, hits)))


if __name__ == "__main__":
    main()

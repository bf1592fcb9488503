#!/usr/bin/env python3
"""Plays two builds of kelm-sim on the same long random scripts and says whether
they behave alike, byte for byte: the dumps (World, pools, sound calls), every
composed frame saved, and the screenshot F12 leaves behind.

    tools/dev/sim/compare.py OLD_SIM NEW_SIM [--data FILE] [--seeds 100] [--first 1] [--steps 3000]

Each seed's script (tools/dev/sim/random_script.py) runs in both builds, with and
without --sound, each in a fresh folder of its own. The run also counts what the
scripts took in (F12 presses, game overs, weapons fired, walks), so a comparison
that never reached a part of the game shows it. Exit status 1 on any difference.
A field that only one build's dump names (a World field added to the dump) is
listed once and is no difference; every field both dump must match.
"""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import random_script  # noqa: E402


def run(sim, data, script, folder, sound):
    os.makedirs(os.path.join(folder, "frames"))
    args = [sim] + (["--data", data] if data else []) + (["--sound"] if sound else [])
    out = subprocess.run(args, input=script, capture_output=True, text=True, cwd=folder, timeout=600)
    return out.returncode, out.stdout, out.stderr


def same_output(a, b, only_one):
    """Whether two runs' outputs match line by line; a dump line is compared field
    by field over the fields both name, and the others are added to only_one."""
    la, lb = a.splitlines(), b.splitlines()
    if len(la) != len(lb):
        return False
    for x, y in zip(la, lb):
        if x == y:
            continue
        if not (x.startswith("{") and y.startswith("{")):
            return False
        dx, dy = json.loads(x), json.loads(y)
        only_one.update(set(dx) ^ set(dy))
        if any(dx[k] != dy[k] for k in set(dx) & set(dy)):
            return False
    return True


def same_folders(a, b):
    names_a = sorted(os.listdir(a))
    if names_a != sorted(os.listdir(b)):
        return False
    for n in names_a:
        pa, pb = os.path.join(a, n), os.path.join(b, n)
        if os.path.isdir(pa):
            if not os.path.isdir(pb) or not same_folders(pa, pb):
                return False
        elif not filecmp.cmp(pa, pb, shallow=False):
            return False
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--data", default="")
    ap.add_argument("--seeds", type=int, default=100)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--steps", type=int, default=3000)
    a = ap.parse_args()
    old, new = os.path.abspath(a.old), os.path.abspath(a.new)
    data = os.path.abspath(a.data) if a.data else os.path.join(os.path.dirname(new), "media", "kelmdata.dat")
    seen = {"runs": 0, "dumps": 0, "frames": 0, "f12": 0, "screenshots": 0, "game_over": 0,
            "arrows": 0, "bombs": 0, "walks": 0}
    differ = []
    only_one = set()
    for seed in range(a.first, a.first + a.seeds):
        script = random_script.script(seed, a.steps, "frames")
        seen["f12"] += script.count("key F12 1")
        seen["walks"] += sum(1 for line in script.splitlines()
                             if line.startswith("key LEFT 1") or line.startswith("key RIGHT 1"))
        for sound in (False, True):
            with tempfile.TemporaryDirectory(prefix="kelm-compare-") as tmp:
                results = []
                for name, sim in (("old", old), ("new", new)):
                    folder = os.path.join(tmp, name)
                    results.append((folder,) + run(sim, data, script, folder, sound))
                (fa, ra, oa, ea), (fb, rb, ob, eb) = results
                label = "seed %d%s" % (seed, " --sound" if sound else "")
                if (ra, ea) != (rb, eb) or not same_output(oa, ob, only_one):
                    differ.append(label + ": output or status differs")
                elif not same_folders(fa, fb):
                    differ.append(label + ": saved frames or screenshot differ")
                seen["runs"] += 1
                dumps = [json.loads(line) for line in oa.splitlines() if line.startswith("{")]
                seen["dumps"] += len(dumps)
                seen["frames"] += len(os.listdir(os.path.join(fa, "frames")))
                seen["screenshots"] += os.path.exists(os.path.join(fa, "screenshot.pcx"))
                seen["game_over"] += any(d["game_over"] for d in dumps)
                if dumps:
                    last = dumps[-1]
                    seen["arrows"] += last["shot_next"] > 0 or any(s["type"] == 0 for s in last["shots"])
                    seen["bombs"] += any(s["type"] == 2 for d in dumps for s in d["shots"]) or any(
                        d["explosions"] for d in dumps)
                if ra != 0:
                    differ.append(label + ": kelm-sim exited with %d: %s" % (ra, ea.strip()))
    print("compared %(runs)d runs: %(dumps)d dumps, %(frames)d saved frames, %(f12)d F12 presses "
          "(%(screenshots)d runs left a screenshot), %(walks)d walks by key, arrows in %(arrows)d runs, "
          "bombs in %(bombs)d runs, game over in %(game_over)d runs" % seen)
    if only_one:
        print("dumped by one build only: " + ", ".join(sorted(only_one)))
    for d in differ:
        print("DIFFERS: " + d)
    print("the same, byte for byte" if not differ else "%d runs differ" % len(differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Tries deliberate slips in the game's code, one at a time, to see whether the
test suite catches each one.

    tools/dev/mutate/mutate.py [--build DIR] [--slips FILE] [--only N ...] [--ctest ARGS]

For every slip in the list (tools/dev/mutate/slips.txt by default) the named file is
changed, the build folder rebuilt (incrementally), the README's tests run with
ctest, and the file put back. A slip is caught when the build still works and a
test fails; it survives when every test passes; a slip that no longer applies
(its text is not in the file exactly once) or that does not build is reported
apart. The exit status is 1 when a slip survived or did not apply.

The list holds blocks like this one; the old text must appear exactly once:

    ### src/rules/schedule.cpp :: spawning after the attackers have moved
        spawn_step();
        for (int j = 0; j < ENEMY_POOL; j++)
            update_enemy(j);
    --->
        for (int j = 0; j < ENEMY_POOL; j++)
            update_enemy(j);
        spawn_step();
"""
import argparse
import os
import shlex
import signal
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def read_slips(path):
    slips, current = [], None
    with open(path) as f:
        for line in f:
            if line.startswith("### "):
                name, _, what = line[4:].rstrip("\n").partition(" :: ")
                current = {"file": name.strip(), "what": what.strip(), "old": [], "new": [], "side": "old"}
                slips.append(current)
            elif current is None:
                continue   # the list's own opening lines
            elif line.rstrip("\n") == "--->":
                current["side"] = "new"
            else:
                current[current["side"]].append(line)
    for s in slips:
        # A block's last newline belongs to the list, not to the slip.
        for side in ("old", "new"):
            text = "".join(s[side])
            s[side] = text[:-1] if text.endswith("\n") else text
    return slips


def run(cmd, timeout=None):
    try:
        r = subprocess.run(cmd, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, timeout=timeout)
        return r.returncode, r.stdout
    except subprocess.TimeoutExpired as e:
        return None, (e.stdout or b"").decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")


def main():
    ap = argparse.ArgumentParser(description="Try deliberate slips one at a time against the tests.")
    ap.add_argument("--build", default="build", help="build folder, configured already (default: build)")
    ap.add_argument("--slips", default=os.path.join(ROOT, "tools", "dev", "mutate", "slips.txt"))
    ap.add_argument("--only", type=int, nargs="*", help="numbers of the slips to try (from 1)")
    ap.add_argument("--ctest", default="", help="more arguments for ctest, e.g. \"-E Packaging\"")
    ap.add_argument("--timeout", type=int, default=600, help="seconds for one slip's tests")
    ap.add_argument("--check", action="store_true", help="only say which slips still apply")
    args = ap.parse_args()

    slips = read_slips(args.slips)
    chosen = [(i, s) for i, s in enumerate(slips, 1) if not args.only or i in args.only]
    build = os.path.join(ROOT, args.build) if not os.path.isabs(args.build) else args.build
    # A build configured for the game alone (./play.sh, tools/machine/setup.sh
    # --game) has no tests: every slip would seem to survive, or worse, be
    # "caught" by stale test programs.
    if not args.check and not os.path.exists(os.path.join(build, "kelm-tests[1]_include.cmake")):
        sys.exit("%s is not configured with the tests: run tools/machine/setup.sh %s first" % (build, args.build))
    jobs = str(os.cpu_count() or 2)
    results = {"caught": [], "survived": [], "stale": [], "broken": []}

    original = {}

    def restore(*_):
        for path, text in original.items():
            with open(path, "w") as f:
                f.write(text)
        original.clear()

    signal.signal(signal.SIGINT, lambda *a: (restore(), sys.exit(130)))
    signal.signal(signal.SIGTERM, lambda *a: (restore(), sys.exit(143)))

    for number, slip in chosen:
        label = "%d. %s: %s" % (number, slip["file"], slip["what"])
        path = os.path.join(ROOT, slip["file"])
        text = open(path).read() if os.path.exists(path) else ""
        if text.count(slip["old"]) != 1:
            results["stale"].append(label)
            print("STALE    " + label, flush=True)
            continue
        if args.check:
            continue
        original[path] = text
        try:
            with open(path, "w") as f:
                f.write(text.replace(slip["old"], slip["new"], 1))
            start = time.time()
            status, out = run(["cmake", "--build", build, "-j" + jobs], timeout=args.timeout)
            if status != 0:
                results["broken"].append(label)
                print("NO BUILD " + label, flush=True)
                continue
            status, out = run(["ctest", "--test-dir", build, "-j" + jobs, "--timeout", "300"]
                              + shlex.split(args.ctest), timeout=args.timeout)
            failed = [l.strip() for l in out.splitlines() if "(Failed)" in l or "(Timeout)" in l
                      or "(SEGFAULT)" in l or "(Subprocess aborted)" in l]
            if status == 0:
                results["survived"].append(label)
                print("SURVIVED %s (%.0f s)" % (label, time.time() - start), flush=True)
            else:
                results["caught"].append(label)
                first = failed[0] if failed else ("timed out" if status is None else "ctest failed")
                print("caught   %s (%.0f s) by %s" % (label, time.time() - start, first), flush=True)
        finally:
            restore()

    if args.check:
        print("%d of %d slips apply" % (len(chosen) - len(results["stale"]), len(chosen)))
        return 1 if results["stale"] else 0
    # Leave the build as the code is.
    run(["cmake", "--build", build, "-j" + jobs])
    tried = len(results["caught"]) + len(results["survived"])
    print()
    print("%d slips tried: %d caught, %d survived%s" % (
        tried, len(results["caught"]), len(results["survived"]),
        " (%.0f %% caught)" % (100.0 * len(results["caught"]) / tried) if tried else ""))
    for kind, title in (("survived", "Survived"), ("stale", "No longer apply"), ("broken", "Did not build")):
        if results[kind]:
            print(title + ":")
            for label in results[kind]:
                print("  " + label)
    return 1 if results["survived"] or results["stale"] else 0


if __name__ == "__main__":
    sys.exit(main())

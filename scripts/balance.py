#!/usr/bin/env python3
"""Balance figures and targets from the report lines of sim runs (sim --reports FILE).

    scripts/balance.sh [RUNS] [SEEDS...]     # runs the sims and calls this
    scripts/balance.py DIR [--baseline DIR]  # DIR holds <skill>-s<seed>.json files of report lines
    scripts/balance.py --gate DIR            # the balance gate: exit status 1 when a cell leaves its band

Prints, per level and side, the win rate of every skill (all seeds together, and the lowest and highest
of the seeds), the casual means of each loop of layouts, then the balance targets with the cells that
miss them. With --baseline, the fire side's first loop is compared with the casual reports in that
folder (the game before a change: same levels, same seeds).

The gate (scripts/balance-gate.sh, run by .ci/run) checks bands a little wider than the targets, on
the first loop and the tutorials, with every seed's runs of a level pooled.
"""
import collections
import json
import os
import re
import statistics
import sys

SKILLS = ["expert", "casual", "novice", "idle"]
# Levels 4-13 are the first loop of regular layouts, 14-23 the second, 24-33 the third.
LOOPS = [(4, 13), (14, 23), (24, 33)]


def loop_of(level):
    for i, (a, b) in enumerate(LOOPS):
        if a <= level <= b:
            return i
    return None


def load(folder):
    runs = collections.defaultdict(list)  # (skill, seed) -> reports
    for name in sorted(os.listdir(folder)):
        m = re.fullmatch(r"(\w+)-s(\d+)\.json", name)
        if not m:
            continue
        with open(os.path.join(folder, name)) as f:
            for line in f:
                line = line.strip()
                if line:
                    runs[(m.group(1), int(m.group(2)))].append(json.loads(line))
    return runs


def kind(r):
    if r["level"] <= 3:
        return "tutorial"
    return "bonus" if r["bonus"] else "regular"


def rate(reports):
    return 100.0 * sum(r["outcome"] == "win" for r in reports) / len(reports) if reports else float("nan")


class Figures:
    """The reports of a folder, by cell."""

    def __init__(self, runs):
        self.seeds = sorted({seed for (_, seed) in runs})
        self.cells = collections.defaultdict(list)  # (skill, seed, level, side) -> reports
        self.layouts, self.kinds = {}, {}
        for (skill, seed), reports in runs.items():
            for r in reports:
                self.cells[(skill, seed, r["level"], r["side"])].append(r)
                self.layouts[(r["level"], r["side"])] = r["layout"]
                self.kinds[(r["level"], r["side"])] = kind(r)
        self.rows = sorted(self.layouts)
        self.skills = [s for s in SKILLS if any((s, seed) in runs for seed in self.seeds)]

    def get(self, skill, level, side, seed=None):
        if seed is not None:
            return self.cells[(skill, seed, level, side)]
        return [r for s in self.seeds for r in self.cells[(skill, s, level, side)]]

    def regular(self, side, loop=None):
        return [level for level, s in self.rows
                if s == side and self.kinds[(level, s)] == "regular" and (loop is None or loop_of(level) == loop)]


def print_table(fig):
    print(f"seeds {fig.seeds}; win % over all seeds (lowest-highest seed)")
    print(f"{'level':<6}{'layout':<16}{'side':<6}{'kind':<9}" + "".join(f"{s:>18}" for s in fig.skills))
    for level, side in fig.rows:
        line = f"{level:<6}{fig.layouts[(level, side)]:<16}{side:<6}{fig.kinds[(level, side)]:<9}"
        for s in fig.skills:
            per = [rate(fig.get(s, level, side, seed)) for seed in fig.seeds if fig.get(s, level, side, seed)]
            every = fig.get(s, level, side)
            line += f"{rate(every):7.0f} ({min(per):3.0f}-{max(per):3.0f})" if per else f"{'-':>18}"
        print(line)


def loop_means(fig, skill="casual"):
    """Per side, the mean casual win rate of each loop's regular levels (None where nothing was played)."""
    means = {}
    for side in ("FIRE", "ICE"):
        means[side] = []
        for loop in range(len(LOOPS)):
            rates = [rate(fig.get(skill, level, side)) for level in fig.regular(side, loop) if fig.get(skill, level, side)]
            means[side].append(statistics.mean(rates) if rates else None)
    return means


def print_loops(fig):
    means = loop_means(fig)
    print()
    print("casual win % of the regular levels, mean of each loop: " + ", ".join(
        f"{side} " + " / ".join("-" if m is None else f"{m:.1f}" for m in means[side]) for side in means))


def targets(fig, baseline):
    """The balance targets; returns the misses (one line each)."""
    misses = []

    def check(what, ok, detail):
        if not ok:
            misses.append(f"{what}: {detail}")

    first_ice = fig.regular("ICE", 0)
    # Ice side, first loop, seed by seed.
    for seed in fig.seeds:
        for level in first_ice:
            name = f"seed {seed} level {level} {fig.layouts[(level, 'ICE')]} ICE"
            c, n = fig.get("casual", level, "ICE", seed), fig.get("novice", level, "ICE", seed)
            if c:
                check(name, 50 <= rate(c) <= 85, f"casual wins {rate(c):.0f}% (not 50-85)")
            if n:
                check(name, 25 <= rate(n) <= 70, f"novice wins {rate(n):.0f}% (not 25-70)")
    ice_casual = [r for level in first_ice for r in fig.get("casual", level, "ICE")]
    if ice_casual:
        early = sum(r["reason"] == "AllLit" and r["seconds"] < 8 for r in ice_casual)
        check("ice, first loop", early <= 0.01 * len(ice_casual),
              f"{early} of {len(ice_casual)} casual runs lost by AllLit before 8 s (> 1%)")
    # The expert at least as high as casual, level by level (all seeds together).
    for level in first_ice:
        e, c = fig.get("expert", level, "ICE"), fig.get("casual", level, "ICE")
        if e and c:
            check(f"level {level} ICE", rate(e) >= rate(c), f"expert wins {rate(e):.0f}%, casual {rate(c):.0f}%")
    # Both sides, every loop: casual 35-85 on every regular level; idle fire at most 20.
    for side in ("FIRE", "ICE"):
        for level in fig.regular(side):
            c = fig.get("casual", level, side)
            if c:
                check(f"level {level} {fig.layouts[(level, side)]} {side}", 35 <= rate(c) <= 85,
                      f"casual wins {rate(c):.0f}% (not 35-85)")
    for level in fig.regular("FIRE"):
        i = fig.get("idle", level, "FIRE")
        if i:
            check(f"level {level} FIRE", rate(i) <= 20, f"idle wins {rate(i):.0f}% (> 20)")
    # Each loop no easier than the one before (2 points of slack); the third 8 points below the first.
    means = loop_means(fig)
    for side, m in means.items():
        for a in range(1, len(m)):
            if m[a] is not None and m[a - 1] is not None:
                check(f"{side} loop {a + 1}", m[a] <= m[a - 1] + 2,
                      f"casual mean {m[a]:.1f}% above the loop before ({m[a - 1]:.1f}%) by more than 2")
        if m[0] is not None and m[2] is not None:
            check(f"{side} loop 3", m[2] <= m[0] - 8, f"casual mean {m[2]:.1f}%, not 8 points below the first loop's {m[0]:.1f}%")
    # Tutorials: novices win 90%.
    for level, side in fig.rows:
        n = fig.get("novice", level, side)
        if fig.kinds[(level, side)] == "tutorial" and n:
            check(f"level {level} {side}", rate(n) >= 90, f"novice wins {rate(n):.0f}% (< 90)")
    # The fire side's first loop as before the change: within 10 points a level, 3 on the mean. A layout
    # that has moved is compared with the level it had before.
    if baseline:
        diffs = []
        for level, before_level in baseline_pairs(fig, baseline):
            now, before = fig.get("casual", level, "FIRE"), baseline.get("casual", before_level, "FIRE")
            d = rate(now) - rate(before)
            diffs.append(d)
            check(f"level {level} {fig.layouts[(level, 'FIRE')]} FIRE", abs(d) <= 10,
                  f"casual wins {rate(now):.0f}%, {rate(before):.0f}% before on level {before_level} (more than 10 points)")
        if diffs:
            check("FIRE first loop", abs(statistics.mean(diffs)) <= 3,
                  f"casual mean moved {statistics.mean(diffs):+.1f} points (more than 3)")
    return misses


def baseline_pairs(fig, baseline):
    """(level now, level before) of every regular first-loop fire level now whose layout was a regular
    first-loop level before: the same level when its layout is the same, else the layout's level then."""
    before_of = {baseline.layouts[(l, "FIRE")]: l for l in baseline.regular("FIRE", 0)}
    pairs = []
    for level in fig.regular("FIRE", 0):
        layout = fig.layouts[(level, "FIRE")]
        if baseline.layouts.get((level, "FIRE")) == layout and baseline.kinds.get((level, "FIRE")) == "regular":
            before = level
        else:
            before = before_of.get(layout)
        if before is not None and fig.get("casual", level, "FIRE") and baseline.get("casual", before, "FIRE"):
            pairs.append((level, before))
    return pairs


def print_baseline(fig, baseline):
    print()
    print("fire side, first loop, casual win %: now / before (all seeds together)")
    for level, before in baseline_pairs(fig, baseline):
        now, then = fig.get("casual", level, "FIRE"), baseline.get("casual", before, "FIRE")
        moved = "" if before == level else f"  (level {before} before)"
        print(f"  level {level:<3} {fig.layouts[(level, 'FIRE')]:<16} {rate(now):5.0f} / {rate(then):3.0f}{moved}")


# The gate's bands: (skill, side, kind) -> (lowest, highest) win %, on the first loop and the tutorials,
# every seed's runs of a level pooled.
GATE_BANDS = {
    ("casual", "ICE", "regular"): (45, 90),
    ("novice", "ICE", "regular"): (20, 75),
    ("idle", "ICE", "regular"): (0, 25),
    ("casual", "FIRE", "regular"): (30, 90),
    ("novice", "FIRE", "regular"): (15, 90),
    ("idle", "FIRE", "regular"): (0, 25),
    ("novice", "FIRE", "tutorial"): (85, 100),
    ("novice", "ICE", "tutorial"): (85, 100),
}
GATE_EARLY_ALLLIT = 0.02  # at most this share of casual ice runs lost by AllLit before 8 s


def gate(fig):
    misses = []
    checked = 0
    for level, side in fig.rows:
        if level > LOOPS[0][1]:
            continue
        for skill in fig.skills:
            band = GATE_BANDS.get((skill, side, fig.kinds[(level, side)]))
            reports = fig.get(skill, level, side)
            if not band or not reports:
                continue
            checked += 1
            w = rate(reports)
            if not band[0] <= w <= band[1]:
                misses.append(f"level {level} {fig.layouts[(level, side)]} {side} {skill}: wins {w:.0f}% "
                              f"of {len(reports)} (band {band[0]}-{band[1]})")
    ice = [r for level in fig.regular("ICE", 0) for r in fig.get("casual", level, "ICE")]
    if ice:
        early = sum(r["reason"] == "AllLit" and r["seconds"] < 8 for r in ice)
        if early > GATE_EARLY_ALLLIT * len(ice):
            misses.append(f"ice, first loop: {early} of {len(ice)} casual runs lost by AllLit before 8 s "
                          f"(band at most {100 * GATE_EARLY_ALLLIT:.0f}%)")
    return checked, misses


def main(argv):
    args = list(argv)
    gate_mode = "--gate" in args
    if gate_mode:
        args.remove("--gate")
    baseline_dir = None
    if "--baseline" in args:
        i = args.index("--baseline")
        if i + 1 >= len(args):
            print("balance.py: --baseline needs a folder", file=sys.stderr)
            return 2
        baseline_dir = args[i + 1]
        del args[i:i + 2]
    folder = args[0] if args else "balance"
    fig = Figures(load(folder))
    if not fig.rows:
        print(f"balance.py: no reports in {folder}", file=sys.stderr)
        return 2
    print_table(fig)
    if gate_mode:
        checked, misses = gate(fig)
        print()
        if misses:
            print(f"balance gate: {len(misses)} of {checked} cells out of their bands")
            for m in misses:
                print("  " + m)
            return 1
        print(f"balance gate: all {checked} cells within their bands")
        return 0
    print_loops(fig)
    baseline = Figures(load(baseline_dir)) if baseline_dir else None
    if baseline:
        print_baseline(fig, baseline)
    misses = targets(fig, baseline)
    print()
    print("targets: every cell holds" if not misses else f"targets: {len(misses)} misses")
    for m in misses:
        print("  " + m)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

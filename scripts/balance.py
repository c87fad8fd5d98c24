#!/usr/bin/env python3
"""Balance figures from the report lines of sim runs (sim --reports FILE).

    scripts/balance.sh [RUNS] [SEEDS...]     # runs the sims and calls this
    scripts/balance.py DIR                   # DIR holds <skill>-s<seed>.json files of report lines

Prints, per level and side, the win rate of every skill (all seeds together, and the lowest and highest
of the seeds), then the balance targets with the cells that miss them, seed by seed.
"""
import collections
import json
import os
import re
import statistics
import sys

SKILLS = ["expert", "casual", "novice", "idle"]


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


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "balance"
    runs = load(folder)
    seeds = sorted({seed for (_, seed) in runs})
    cells = collections.defaultdict(list)  # (skill, seed, level, side) -> reports
    layouts, kinds = {}, {}
    for (skill, seed), reports in runs.items():
        for r in reports:
            cells[(skill, seed, r["level"], r["side"])].append(r)
            layouts[(r["level"], r["side"])] = r["layout"]
            kinds[(r["level"], r["side"])] = kind(r)
    rows = sorted(layouts)
    skills = [s for s in SKILLS if any((s, seed) in runs for seed in seeds)]
    print(f"seeds {seeds}; win % over all seeds (lowest-highest seed)")
    print(f"{'level':<6}{'layout':<16}{'side':<6}{'kind':<9}" + "".join(f"{s:>18}" for s in skills))
    for level, side in rows:
        line = f"{level:<6}{layouts[(level, side)]:<16}{side:<6}{kinds[(level, side)]:<9}"
        for s in skills:
            per = [rate(cells[(s, seed, level, side)]) for seed in seeds if cells[(s, seed, level, side)]]
            every = [r for seed in seeds for r in cells[(s, seed, level, side)]]
            line += f"{rate(every):7.0f} ({min(per):3.0f}-{max(per):3.0f})" if per else f"{'-':>18}"
        print(line)

    misses = []

    def check(what, ok, detail):
        if not ok:
            misses.append(f"{what}: {detail}")

    for seed in seeds:
        for level, side in rows:
            k = kinds[(level, side)]
            name = f"seed {seed} level {level} {layouts[(level, side)]} {side}"
            get = lambda s: cells[(s, seed, level, side)]
            if k == "tutorial" and get("novice"):
                check(name, rate(get("novice")) >= 90, f"novice wins {rate(get('novice')):.0f}% (< 90)")
            if k == "bonus" and get("casual"):
                w = rate(get("casual"))
                check(name, 40 <= w <= 85, f"casual wins {w:.0f}% (not 40-85)")
            if k != "regular":
                continue
            if get("casual"):
                w = rate(get("casual"))
                check(name, 50 <= w <= 85, f"casual wins {w:.0f}% (not 50-85)")
            if get("novice"):
                check(name, rate(get("novice")) >= 25, f"novice wins {rate(get('novice')):.0f}% (< 25)")
            if get("expert"):
                check(name, rate(get("expert")) <= 97, f"expert wins {rate(get('expert')):.0f}% (> 97)")
            if side == "FIRE" and get("idle"):
                check(name, rate(get("idle")) <= 20, f"idle wins {rate(get('idle')):.0f}% (> 20)")
                if get("casual"):
                    gap = rate(get("casual")) - rate(get("idle"))
                    check(name, gap >= 30, f"casual wins only {gap:.0f} points more than idle (< 30)")
            if side == "FIRE" and get("casual"):
                wins = [r["seconds"] for r in get("casual") if r["outcome"] == "win"]
                if wins:
                    check(name, statistics.median(wins) >= 12,
                          f"median casual win after {statistics.median(wins):.1f} s (< 12)")
        # Timeouts among casual fire losses on most regular levels.
        fire = [(level, side) for level, side in rows if side == "FIRE" and kinds[(level, side)] == "regular"]
        with_timeout = [l for l, s in fire if any(r["reason"] == "Timeout" for r in cells[("casual", seed, l, s)])]
        if fire and any(cells[("casual", seed, l, s)] for l, s in fire):
            check(f"seed {seed}", 2 * len(with_timeout) > len(fire),
                  f"casual fire losses by Timeout on only {len(with_timeout)} of {len(fire)} regular levels")
        ice = [r for level, side in rows if side == "ICE" and kinds[(level, side)] == "regular"
               for r in cells[("casual", seed, level, side)]]
        if ice:
            early = sum(r["reason"] == "AllLit" and r["seconds"] < 8 for r in ice)
            check(f"seed {seed}", early <= 0.05 * len(ice),
                  f"{early} of {len(ice)} casual ice runs lost by AllLit before 8 s (> 5%)")
    print()
    print("targets: every cell holds" if not misses else f"targets: {len(misses)} misses")
    for m in misses:
        print("  " + m)


if __name__ == "__main__":
    main()

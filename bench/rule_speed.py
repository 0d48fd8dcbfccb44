#!/usr/bin/env python3
"""The fast paths against the reference, rule by rule: CPU time of swarm-batch with the
neighbour grid and no picture against --brute-force --always-draw (every pair scanned,
every step painted), 700 agents, 1920x1080, 600 steps, in interleaved pairs; prints the
median ratio of each rule and fails if the two runs' dumps ever differ.

usage: bench/rule_speed.py SWARM_BATCH [PAIRS] [STEPS] [RULES...]
"""
import filecmp
import os
import resource
import statistics
import subprocess
import sys
import tempfile


def cpu_of(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    batch = sys.argv[1]
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 600
    rules = [int(r) for r in sys.argv[4:]] or list(range(23))
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as work:
        fast_dump, ref_dump = os.path.join(work, "fast.txt"), os.path.join(work, "ref.txt")
        for rule in rules:
            common = ["--seed", "4242", "--world", "1920x1080", "--control", "TrackBarPopulation=700",
                      "--control", "RadioGroupRules=%d" % rule, "--control", "ButtonReset", "--steps", str(steps)]
            ratios, fast_times, ref_times = [], [], []
            for _ in range(pairs):
                fast = cpu_of([batch] + common + ["--dump", fast_dump])
                ref = cpu_of([batch, "--brute-force", "--always-draw"] + common + ["--dump", ref_dump])
                if not filecmp.cmp(fast_dump, ref_dump, shallow=False):
                    sys.exit("rule %d: the fast and the reference dumps differ" % rule)
                ratios.append(ref / fast)
                fast_times.append(fast)
                ref_times.append(ref)
            print("rule %2d: fast %.3f s, reference %.3f s, %.1fx (pairs %s)" % (
                rule, statistics.median(fast_times), statistics.median(ref_times), statistics.median(ratios),
                " ".join("%.1f" % r for r in ratios)), flush=True)


if __name__ == "__main__":
    main()

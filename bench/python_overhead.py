"""CPU time of the steps alone in the Python module against swarm-batch, same seed and
script: 700 agents in 1920 x 1080, neither drawing a picture. swarm-batch's share is the
CPU time of a run with the steps less that of the same run without them (start-up and
script cancel out); the module's is the CPU time of step(N). The two are measured in
interleaved pairs, REPEATS times, and the median of the pairs' ratios is printed, so that
load on the machine that comes and goes weighs least.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/python_overhead.py build/swarm-batch [STEPS] [RULE] [REPEATS]"""
import os
import statistics
import subprocess
import sys
import time

import swarmsim

batch = sys.argv[1]
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
rule = int(sys.argv[3]) if len(sys.argv) > 3 else 2
repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 7
script = [("TrackBarPopulation", 700), ("RadioGroupRules", rule)]


def runner_cpu(n):
    """CPU seconds (user + system) of one swarm-batch run of n steps."""
    before = os.times()
    subprocess.run([batch, "--seed", "4242", "--world", "1920x1080",
                    *[a for name, value in script for a in ("--control", f"{name}={value}")],
                    "--steps", str(n)], stdout=subprocess.DEVNULL, check=True)
    after = os.times()
    return (after.children_user - before.children_user) + (after.children_system - before.children_system)


def runner():
    return runner_cpu(steps) - runner_cpu(0)


def module():
    world = swarmsim.World(4242, 1920, 1080)
    for name, value in script:
        world.control(name, value)
    start = time.process_time()
    world.step(steps)
    return time.process_time() - start


ratios, batch_s, module_s = [], [], []
for _ in range(repeats):
    b = runner()
    m = module()
    batch_s.append(b)
    module_s.append(m)
    ratios.append(m / b)
print(f"swarm-batch  median {statistics.median(batch_s) / steps * 1e6:9.1f} us/step (CPU)")
print(f"module       median {statistics.median(module_s) / steps * 1e6:9.1f} us/step (CPU)")
print(f"module / swarm-batch, median of {repeats} interleaved pairs: {statistics.median(ratios):.3f}"
      f"  (pairs: {' '.join(f'{r:.3f}' for r in ratios)})")

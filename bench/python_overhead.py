"""Time per step of the Python module against swarm-batch --time, same seed and script:
700 agents in 1920 x 1080. Each way runs REPEATS times, interleaved, and the fastest run
counts, so that other load on the machine weighs least. The difference is the module's
overhead per step.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/python_overhead.py build/swarm-batch [STEPS] [RULE] [REPEATS]"""
import re
import subprocess
import sys
import time

import swarmsim

batch = sys.argv[1]
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
rule = int(sys.argv[3]) if len(sys.argv) > 3 else 2
repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 3
script = [("TrackBarPopulation", 700), ("RadioGroupRules", rule)]


def runner():
    out = subprocess.run([batch, "--seed", "4242", "--world", "1920x1080",
                          *[a for name, value in script for a in ("--control", f"{name}={value}")],
                          "--steps", str(steps), "--time"], capture_output=True, text=True, check=True).stdout
    return float(re.search(r"seconds ([0-9.]+)", out).group(1))


def module(picture, per_call):
    world = swarmsim.World(4242, 1920, 1080, picture=picture)
    for name, value in script:
        world.control(name, value)
    start = time.perf_counter()
    if per_call:
        for _ in range(steps):
            world.step(1)
    else:
        world.step(steps)
    return time.perf_counter() - start


ways = {
    "swarm-batch": runner,
    "module, picture=True, step(N)": lambda: module(True, False),
    "module, picture=True, N x step(1)": lambda: module(True, True),
    "module, picture=False, step(N)": lambda: module(False, False),
}
best = {name: float("inf") for name in ways}
for _ in range(repeats):
    for name, run in ways.items():
        best[name] = min(best[name], run())
base = best["swarm-batch"] / steps * 1e6
for name, seconds in best.items():
    us = seconds / steps * 1e6
    print(f"{name:36} {us:9.1f} us/step  ({us - base:+8.1f} us/step, {100 * (us - base) / base:+5.1f} %)")


"""Two worlds stepped in two Python threads against the same two one after the other:
World.step lets go of the interpreter lock, so on two idle cores the threads should
take little more than half the time. Each way runs REPEATS times, interleaved, and the
fastest run counts, so that other load on the machine weighs least. Prints both times,
their ratio (threads / one after the other) and the load average it ran under.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/python_threads.py [STEPS] [POPULATION] [REPEATS]"""
import os
import sys
import threading
import time

import swarmsim

steps = int(sys.argv[1]) if len(sys.argv) > 1 else 400
population = int(sys.argv[2]) if len(sys.argv) > 2 else 700
repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def world(seed):
    w = swarmsim.World(seed, 1920, 1080)
    w.control("TrackBarPopulation", population)
    w.control("RadioGroupRules", 2)
    return w


def one_after_the_other():
    worlds = [world(1), world(2)]
    start = time.perf_counter()
    for w in worlds:
        w.step(steps)
    return time.perf_counter() - start, [w.dump() for w in worlds]


def in_threads():
    worlds = [world(1), world(2)]
    threads = [threading.Thread(target=w.step, args=(steps,)) for w in worlds]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.perf_counter() - start, [w.dump() for w in worlds]


serial, threaded = [], []
for _ in range(repeats):
    s, serial_dumps = one_after_the_other()
    t, threaded_dumps = in_threads()
    # The same worlds either way: the threads change only the time taken.
    assert serial_dumps == threaded_dumps, "the worlds stepped in threads differ"
    serial.append(s)
    threaded.append(t)
print(f"two worlds of {population} agents, {steps} steps each, best of {repeats}")
print(f"one after the other {min(serial):.3f} s, two threads {min(threaded):.3f} s, "
      f"ratio {min(threaded) / min(serial):.3f}")
print("load average at the end (1, 5, 15 minutes): %.2f %.2f %.2f" % os.getloadavg())

"""The Python module against swarm-batch: the same seed and script give the same dump,
measures, picture and files; refusals carry the runner's words and change nothing;
worlds stepping in threads give what they give one after the other."""
import json
import os
import re
import struct
import subprocess
import sys
import threading

import numpy as np
import pytest

import swarmsim

BATCH = os.environ["SWARM_BATCH"]
README = os.environ["SWARM_README"]


def batch(*args, check=True):
    """Runs swarm-batch; its stderr when it fails as expected."""
    done = subprocess.run([BATCH, *map(str, args)], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"swarm-batch {' '.join(map(str, args))}: {done.stderr}")
    return done


def script_args(population, rule, space):
    return ["--control", f"TrackBarPopulation={population}", "--control", f"RadioGroupRules={rule}",
            "--control", f"RadioGroupSpace={space}", "--control", "ButtonReset"]


def started(seed, population, rule, space, size=(900, 900), **kw):
    w = swarmsim.World(seed, *size, **kw)
    w.control("TrackBarPopulation", population)
    w.control("RadioGroupRules", rule)
    w.control("RadioGroupSpace", space)
    w.control("ButtonReset")
    return w


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode()


# rule, space, seed, population, steps, world size, extra settings
RUNS = [
    (0, 0, 11, 700, 60, (900, 900), []),
    (2, 1, 12, 300, 80, (1920, 1080), []),
    (6, 2, 13, 150, 50, (640, 480), []),
    (10, 3, 14, 200, 50, (900, 900), [("Stereo3D", 1)]),
    (14, 4, 15, 120, 40, (900, 900), []),
    (19, 5, 16, 64, 40, (800, 600), []),
    (22, 1, 17, 500, 40, (900, 900), [("Stereo3D", 1)]),
]


@pytest.mark.parametrize("rule,space,seed,population,steps,size,settings", RUNS)
def test_dump_is_the_runners_byte_for_byte(tmp_path, rule, space, seed, population, steps, size, settings):
    sets = [a for name, value in settings for a in ("--set", f"{name}={value}")]
    batch("--seed", seed, "--world", f"{size[0]}x{size[1]}", *script_args(population, rule, space), *sets,
          "--steps", steps, "--dump", tmp_path / "batch.txt")
    w = started(seed, population, rule, space, size)
    for name, value in settings:
        w.set(name, value)
    w.step(steps)
    assert w.dump() == read_text(tmp_path / "batch.txt")


def test_brute_force_world_is_the_runners_reference(tmp_path):
    batch("--seed", 5, "--brute-force", *script_args(250, 3, 1), "--steps", 30, "--dump", tmp_path / "b.txt")
    w = started(5, 250, 3, 1, brute_force=True)
    w.step(30)
    assert w.dump() == read_text(tmp_path / "b.txt")


def csv_number(v):
    return "nan" if v != v else "%.9g" % v


@pytest.mark.parametrize("rule,space,stereo", [(2, 1, 0), (12, 0, 1), (8, 2, 0)])
def test_measures_are_the_runners_csv(tmp_path, rule, space, stereo):
    batch("--seed", 21, *script_args(200, rule, space), "--set", f"Stereo3D={stereo}", "--measure",
          tmp_path / "m.csv", "--every", 7, "--steps", 35)
    lines = [l for l in read_text(tmp_path / "m.csv").splitlines() if not l.startswith("#")]
    columns = lines[0].split(",")[1:13]
    w = started(21, 200, rule, space)
    w.set("Stereo3D", stereo)
    rows = []
    for k in range(6):  # the state before the first step, then every 7 steps
        if k:
            w.step(7)
        m = w.measures()
        rows.append(",".join([str(w.step_count)] + [csv_number(m[c]) for c in columns]))
    assert rows == [",".join(line.split(",")[:13]) for line in lines[1:]]


def read_bmp(path):
    """The pixels of an uncompressed 24- or 32-bit BMP as height x width x RGB."""
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    step = bits // 8
    stride = (width * step + 3) // 4 * 4
    rows = np.frombuffer(data, np.uint8, stride * abs(height), offset).reshape(abs(height), stride)
    pixels = rows[:, :width * step].reshape(abs(height), width, step)[:, :, 2::-1]
    return pixels[::-1] if height > 0 else pixels


def test_picture_from_the_start_is_the_runners_image(tmp_path):
    batch("--seed", 8, "--world", "320x240", *script_args(120, 2, 1), "--steps", 25, "--image",
          tmp_path / "b.bmp")
    w = started(8, 120, 2, 1, (320, 240), picture=True)
    w.step(25)
    picture = w.picture()
    assert picture.shape == (240, 320, 3) and picture.dtype == np.uint8
    assert picture.any()
    np.testing.assert_array_equal(picture, read_bmp(tmp_path / "b.bmp"))


def session_without_picture(world, path):
    world.save_session(path)
    kept = json.loads(path.read_text())
    del kept["bitmap"]
    return kept


def test_a_late_picture_changes_nothing_and_follows_the_steps(tmp_path):
    pictured, plain = started(9, 200, 7, 0), started(9, 200, 7, 0)
    pictured.set("OutlineMode", 2)
    plain.set("OutlineMode", 2)
    pictured.step(10)
    first = pictured.picture()
    pictured.step(10)
    plain.step(20)
    # The whole world, not only the positions: drawing records what it drew in it.
    assert session_without_picture(pictured, tmp_path / "a.json") == session_without_picture(plain, tmp_path / "b.json")
    assert first.any() and not np.array_equal(first, pictured.picture())


def test_agents_are_exact_copies():
    w = started(4, 90, 1, 1)
    w.step(15)
    exact = w.agents(exact=True)
    rows = [line.split() for line in w.dump().splitlines()]
    rows3 = [line.split() for line in w.dump3d().splitlines()]
    assert [r[:6] for r in rows3] == rows
    for k, name in enumerate(["x", "y", "z", "dx", "dy", "dz"], start=1):
        assert exact[name].dtype == np.longdouble
        assert all(exact[name] == np.array([r[k] for r in rows3], dtype=np.longdouble))
        if k < 6:
            assert all(exact[name] == np.array([r[k] for r in rows], dtype=np.longdouble))
    plain = w.agents()
    assert set(plain) == {"x", "y", "z", "dx", "dy", "dz", "colour", "alive"}
    assert all(len(a) == 90 for a in plain.values())
    np.testing.assert_array_equal(plain["x"], exact["x"].astype(np.float64))
    before = w.dump()
    for a in plain.values():
        a[:] = 0
    assert w.dump() == before


def test_run_and_auto_run_return_and_leave_the_stepping_to_step():
    # In a notebook nothing could press Stop: a run that loops would never come back.
    w = started(3, 60, 2, 1)
    before = w.dump()
    w.control("ButtonRun")
    assert w.dump() == before
    plain = started(3, 60, 2, 1)
    w.step(5)
    plain.step(5)
    assert w.dump() == plain.dump()
    w.control("RadioGroupAuto", 1)
    w.control("RadioGroupAuto", 0)
    w.step(1)


def test_population_files_go_both_ways(tmp_path):
    w = started(31, 180, 4, 1)
    w.step(20)
    w.save_population(tmp_path / "py.pop")
    batch("--seed", 32, "--load", tmp_path / "py.pop", "--steps", 10, "--dump", tmp_path / "b.txt")
    other = swarmsim.World(32)
    other.load_population(str(tmp_path / "py.pop"))
    other.step(10)
    assert other.dump() == read_text(tmp_path / "b.txt")

    batch("--seed", 33, *script_args(90, 19, 1), "--steps", 12, "--save", tmp_path / "b.pop")
    w = swarmsim.World(34)
    w.load_population(str(tmp_path / "b.pop"))
    w.step(5)
    batch("--seed", 34, "--load", tmp_path / "b.pop", "--steps", 5, "--dump", tmp_path / "c.txt")
    assert w.dump() == read_text(tmp_path / "c.txt")


@pytest.mark.parametrize("rule,space,stereo", [(2, 1, 0), (19, 0, 0), (12, 3, 1)])
def test_sessions_resume_in_the_runner_and_back_to_the_bit(tmp_path, rule, space, stereo):
    size = (640, 480)
    world_args = ["--world", f"{size[0]}x{size[1]}"]
    script = [*script_args(160, rule, space), "--set", f"Stereo3D={stereo}", "--steps", 20]
    batch("--seed", 61, *world_args, *script, "--save-session", tmp_path / "b.json", "--steps", 15, "--dump",
          tmp_path / "b.txt", "--image", tmp_path / "b.bmp")

    # The same run in Python keeps the same session, byte for byte, and goes on alike.
    w = started(61, 160, rule, space, size, picture=True)
    w.set("Stereo3D", stereo)
    w.step(20)
    w.save_session(tmp_path / "py.json")
    assert (tmp_path / "py.json").read_bytes() == (tmp_path / "b.json").read_bytes()

    # Python from the runner's session, with and without a picture.
    for picture in (True, False):
        resumed = swarmsim.World(99, *size, picture=picture)
        resumed.load_session(tmp_path / "b.json")
        assert resumed.seed == 61
        resumed.step(15)
        assert resumed.dump() == read_text(tmp_path / "b.txt")
        if picture:
            np.testing.assert_array_equal(resumed.picture(), read_bmp(tmp_path / "b.bmp"))

    # The runner from a session saved by a world that had drawn nothing.
    lazy = started(61, 160, rule, space, size)
    lazy.set("Stereo3D", stereo)
    lazy.step(20)
    lazy.save_session(tmp_path / "lazy.json")
    lazy.step(15)
    batch("--seed", 7, *world_args, "--load-session", tmp_path / "lazy.json", "--steps", 15, "--dump",
          tmp_path / "c.txt")
    assert lazy.dump() == read_text(tmp_path / "c.txt") == read_text(tmp_path / "b.txt")


def write(path, text):
    path.write_text(text)
    return path


def session_with_control(d, name, **fields):
    """A session of a 900x900 world whose control name holds other fields."""
    path = d / f"{name}.json"
    swarmsim.World(1).save_session(path)
    session = json.loads(read_text(path))
    for control in session["controls"]:
        if control["name"] == name:
            control.update(fields)
    write(path, json.dumps(session, indent=1) + "\n")
    return path


# How to refuse: the call (given the world and the test's folder), the exception, and the
# swarm-batch arguments refused for the same reason.
REFUSALS = [
    (lambda w, d: w.control("NoSuchControl", 1), ValueError, ["--control", "NoSuchControl=1"]),
    (lambda w, d: w.control("TrackBarPopulation", 701), ValueError, ["--control", "TrackBarPopulation=701"]),
    (lambda w, d: w.control("RadioGroupRules", "two"), ValueError, ["--control", "RadioGroupRules=two"]),
    (lambda w, d: w.control("RadioGroupSpace", 6), ValueError, ["--control", "RadioGroupSpace=6"]),
    (lambda w, d: w.control("ButtonReset", 1), ValueError, ["--control", "ButtonReset=1"]),
    (lambda w, d: w.control("EditPop"), ValueError, ["--control", "EditPop"]),
    # Without a window, buttons whose whole effect is a window, a file or a dialog.
    (lambda w, d: w.control("Panel1"), ValueError, ["--control", "Panel1"]),
    (lambda w, d: w.control("ButtonSaveImage"), ValueError, ["--control", "ButtonSaveImage"]),
    (lambda w, d: w.control("ButtonSavePopulation"), ValueError, ["--control", "ButtonSavePopulation"]),
    (lambda w, d: w.control("ButtonSelectColor"), ValueError, ["--control", "ButtonSelectColor"]),
    (lambda w, d: w.set("NoSuchSetting", 1), ValueError, ["--set", "NoSuchSetting=1"]),
    (lambda w, d: w.set("SpaceMode", 99), ValueError, ["--set", "SpaceMode=99"]),
    (lambda w, d: w.set("AgentSize", 2.5), ValueError, ["--set", "AgentSize=2.5"]),
    (lambda w, d: w.step(-1), ValueError, ["--steps", "-1"]),
    (lambda w, d: w.step(2**31), ValueError, ["--steps", str(2**31)]),
    (lambda w, d: w.load_population(str(d / "missing.pop")), OSError, ["--load", "{d}/missing.pop"]),
    (lambda w, d: w.load_population(str(d)), OSError, ["--load", "{d}"]),
    (lambda w, d: w.save_population(str(d / "no" / "such.pop")), OSError, ["--save", "{d}/no/such.pop"]),
    (lambda w, d: w.load_session(d / "missing.json"), OSError, ["--load-session", "{d}/missing.json"]),
    (lambda w, d: w.load_session(write(d / "junk.json", "{not json")), ValueError,
     ["--load-session", "{d}/junk.json"]),
    (lambda w, d: (swarmsim.World(1, 300, 200).save_session(d / "small.json"), w.load_session(d / "small.json")),
     ValueError, ["--load-session", "{d}/small.json"]),
    (lambda w, d: w.save_session(d / "no" / "such.json"), OSError, ["--save-session", "{d}/no/such.json"]),
    # A bar's range is the form's: a raised maximum would let the bar write past the agent slots.
    (lambda w, d: w.load_session(session_with_control(d, "TrackBarPopulation", max=100000, value=5000)),
     ValueError, ["--load-session", "{d}/TrackBarPopulation.json"]),
    (lambda w, d: w.load_session(session_with_control(d, "TrackBarCyan", max=2**31 - 1)),
     ValueError, ["--load-session", "{d}/TrackBarCyan.json"]),
    # A file cut short: the runner keeps what it read, the module nothing, for the same reason.
    (lambda w, d: w.load_population(str(write(d / "cut.pop", "50 2 0 0\r\n0 1.5 2.5 0.5\r\n"))), ValueError,
     ["--load", "{d}/cut.pop"]),
    (lambda w, d: w.load_population(str(write(d / "bad.pop", "50 2 0 0\r\n0 1.5 x 0.5 1\r\n"))), ValueError,
     ["--load", "{d}/bad.pop"]),
]


@pytest.mark.parametrize("call,error,runner", REFUSALS)
def test_refusals_raise_the_runners_reason_and_change_nothing(tmp_path, call, error, runner):
    w, twin = started(41, 150, 2, 1), started(41, 150, 2, 1)
    w.step(5)
    twin.step(5)
    before = (w.dump(), w.measures(), w.step_count)
    with pytest.raises(error) as raised:
        call(w, tmp_path)
    message = str(raised.value)
    assert message
    args = [a.format(d=tmp_path) for a in runner]
    refused = batch("--seed", 41, *args, check=False)
    assert refused.returncode != 0
    if " was not loaded. " in message:
        # The runner keeps what it read of a bad file and says so; the reason is the same.
        assert refused.stderr.endswith(message.split(" was not loaded. ", 1)[1] + "\n")
    else:
        assert refused.stderr == f"swarm-batch: {args[0]}: {message}\n"
    assert (w.dump(), w.measures(), w.step_count) == before
    w.step(10)
    twin.step(10)
    assert w.dump() == twin.dump()


@pytest.mark.parametrize("args", [dict(seed=-1), dict(seed=2**32), dict(seed=1, width=0),
                                  dict(seed=1, height=16385), dict(seed=1, max_agents=2),
                                  dict(seed=1, max_agents=1000001)])
def test_a_world_out_of_range_is_refused(args):
    with pytest.raises(ValueError):
        swarmsim.World(**args)


def test_a_larger_world_is_the_runners_and_takes_up_to_its_capacity(tmp_path):
    """max_agents is swarm-batch's --max-agents: the same run, agents as arrays of the live ones."""
    batch("--seed", 3, "--world", "4000x3000", "--max-agents", 2500, *script_args(2500, 2, 1),
          "--steps", 3, "--dump", tmp_path / "batch.txt")
    w = swarmsim.World(seed=3, width=4000, height=3000, max_agents=2500)
    for name, value in [("TrackBarPopulation", 2500), ("RadioGroupRules", 2), ("RadioGroupSpace", 1)]:
        w.control(name, value)
    w.control("ButtonReset")
    w.step(3)
    assert w.dump() == read_text(tmp_path / "batch.txt")
    agents = w.agents()
    assert isinstance(agents["x"], np.ndarray) and agents["x"].shape == (2500,)
    with pytest.raises(ValueError):
        w.control("TrackBarPopulation", 2501)
    with pytest.raises(ValueError):
        swarmsim.World(seed=3).control("TrackBarPopulation", 701)


def test_worlds_in_threads_give_what_they_give_in_turn():
    setups = [(51, 400, 2, 1), (52, 300, 12, 0), (53, 250, 20, 3)]
    alone = []
    for s in setups:
        w = started(*s)
        w.step(60)
        alone.append(w.dump())
    worlds = [started(*s) for s in setups]
    threads = [threading.Thread(target=w.step, args=(60,)) for w in worlds]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert [w.dump() for w in worlds] == alone

    # One world from two threads: the calls take turns, whole, and all steps are run.
    shared = started(*setups[0])
    threads = [threading.Thread(target=shared.step, args=(30,)) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert shared.dump() == alone[0]


def test_a_run_has_its_world_to_itself():
    # While one thread is inside run(), another's run() or step() on the same world is
    # refused by name, and the first run's rows are its own, one every period.
    w = swarmsim.World(7)
    frames, refused = [], []
    first = threading.Thread(target=lambda: frames.append(w.run(6000, every=100)))
    first.start()
    while w.step_count == 0:  # only the run steps this world: once it has, it is inside
        pass
    while first.is_alive():
        for call in (lambda: w.run(10), lambda: w.step(1)):
            try:
                call()
            except RuntimeError as e:
                refused.append(str(e))
    first.join()
    assert refused, "the other thread never met the run under way"
    assert all("another thread is inside run() on this World" in e for e in refused)
    steps = list(frames[0]["step"])
    # a row for the state before the first step, then one every 100 steps
    assert len(steps) == 61 and all(b - a == 100 for a, b in zip(steps, steps[1:]))


def test_text_that_utf8_cannot_hold_is_refused_by_value():
    w = swarmsim.World(1)
    with pytest.raises(ValueError, match="not a text UTF-8 can hold"):
        w.control("EditPop", "\udcff")
    # A box that only shows something takes no text at all, and says which control sets it.
    with pytest.raises(ValueError, match="EditRadius only shows a value.*TrackBarRadius"):
        w.control("EditRadius", "caf\u00e9 \U0001f41d")


def test_every_door_to_a_parameter_gives_the_same_world():
    by_set, by_control = swarmsim.World(3), swarmsim.World(3)
    by_set.set("Population", 500)
    by_control.control("TrackBarPopulation", 500)
    by_set.set("sight_radius", 50)
    by_control.control("TrackBarRadius", 50)
    by_set.step(5)
    by_control.step(5)
    assert by_set.dump() == by_control.dump()
    for bad in [("Population", 99999), ("SightRadius", 0), ("WorldWidth", 300), ("StopAt", 5)]:
        with pytest.raises(ValueError, match=f"{bad[0]}"):
            by_set.set(*bad)


@pytest.mark.parametrize("distance", [float("nan"), -5.0, float("inf"), 1e10])
def test_a_group_distance_out_of_range_raises(distance):
    with pytest.raises(ValueError, match="0.001 to 1e9"):
        swarmsim.World(1).run(1, group_distance=distance)


def test_a_world_never_initialised_raises_type_error():
    bare = swarmsim.World.__new__(swarmsim.World)
    for call in (lambda: bare.step(), lambda: bare.dump(), lambda: bare.seed, lambda: bare.agents()):
        with pytest.raises(TypeError):
            call()


def test_the_interpreter_exits_cleanly_while_a_thread_steps():
    script = ("import threading, swarmsim\n"
              "w = swarmsim.World(1, 300, 300)\n"
              "threading.Thread(target=w.step, args=(2**31 - 1,), daemon=True).start()\n"
              "import time; time.sleep(0.2)\n")
    for _ in range(6):
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        assert "terminate" not in done.stderr


def test_step_count_answers_while_another_thread_steps():
    w = started(61, 3, 2, 1)
    total = 200000
    stepper = threading.Thread(target=w.step, args=(total,))
    stepper.start()
    seen = []
    while stepper.is_alive():
        seen.append(w.step_count)
    stepper.join()
    # Reads came in during the call, between its batches, not only before or after it.
    assert any(0 < n < total for n in seen), seen[:5] + seen[-5:]
    assert w.step_count == total


def readme_example():
    text = read_text(README)
    section = text[text.index("## From Python"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_readme_example_plots_polarization(tmp_path):
    done = subprocess.run([sys.executable, "-c", readme_example()], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    png = (tmp_path / "polarization.png").read_bytes()
    assert png.startswith(b"\x89PNG\r\n\x1a\n") and len(png) > 5000

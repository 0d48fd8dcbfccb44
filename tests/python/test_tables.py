"""Tables a researcher can publish: what made them travels with them and loads in one
call; the sight measures agree with a NumPy recomputation from the agents' own
positions; the parameter listings are the runner's; World.run and sweep give DataFrames."""
import hashlib
import json
import os
import shlex
import shutil
import subprocess

import numpy as np
import pandas
import pytest

import swarmsim

BATCH = os.environ["SWARM_BATCH"]
SWEEP = os.environ["SWARM_SWEEP"]


def batch(*args):
    done = subprocess.run([BATCH, *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def sight_measures(rows, radius, stereo):
    """sight_groups, sight_largest_share, neighbours_mean, local_alignment from the
    lines of --dump3d: in sight when closer than the radius on X, Y and Z alike."""
    pos = np.array([[np.longdouble(v) for v in r[1:4]] for r in rows])
    vel = np.array([[float(v) for v in r[4:7]] for r in rows])
    if not stereo:
        vel[:, 2] = 0
    n = len(rows)
    near = np.all(np.abs(pos[:, None, :] - pos[None, :, :]) < radius, axis=2)
    np.fill_diagonal(near, False)
    counts = near.sum(axis=1)
    sums = near.astype(float) @ vel
    speed, seen = np.linalg.norm(vel, axis=1), np.linalg.norm(sums, axis=1)
    ok = (counts > 0) & (speed > 0) & (seen > 0)
    cosines = (vel * sums).sum(axis=1)[ok] / (speed[ok] * seen[ok])
    # Components by repeated spreading of the smallest label over the links.
    label = np.arange(n)
    while True:
        spread = np.where(near, label[None, :], n).min(axis=1)
        new = np.minimum(label, spread)
        if (new == label).all():
            break
        label = new
    sizes = np.bincount(label)
    sizes = sizes[sizes > 0]
    return len(sizes), sizes.max() / n, counts.mean(), cosines.mean() if ok.any() else float("nan")


@pytest.mark.parametrize("space,stereo,radius,rule", [(1, 0, 200, 2), (0, 1, 80, 2), (2, 0, 60, 3), (1, 1, 120, 8),
                                                      (4, 0, 40, 2)])
def test_sight_measures_agree_with_a_recomputation(tmp_path, space, stereo, radius, rule):
    for steps in (1, 40):
        batch("--seed", 8, "--control", "TrackBarPopulation=180", "--control", f"RadioGroupRules={rule}",
              "--control", f"RadioGroupSpace={space}", "--control", "ButtonReset", "--set", f"Stereo3D={stereo}",
              "--set", f"SightRadius={radius}", "--measure", tmp_path / "m.csv", "--every", steps, "--steps", steps,
              "--dump3d", tmp_path / "d.txt")
        rows = [line.split() for line in open(tmp_path / "d.txt")]
        table = pandas.read_csv(tmp_path / "m.csv", comment="#")
        want = sight_measures(rows, radius, stereo)
        got = table.iloc[-1]
        assert got["sight_groups"] == want[0]
        assert got["sight_largest_share"] == pytest.approx(want[1], abs=1e-8)
        assert got["neighbours_mean"] == pytest.approx(want[2], abs=1e-7)
        assert got["local_alignment"] == pytest.approx(want[3], abs=1e-8, nan_ok=True)


def test_measure_csv_says_what_made_it_and_loads_in_one_call(tmp_path):
    path = tmp_path / "m.csv"
    batch("--seed", 3, "--world", "640x480", "--control", "TrackBarRadius=90", "--set", "Variance=20",
          "--measure", path, "--every", 5, "--steps", 20)
    table = pandas.read_csv(path, comment="#")
    assert list(table["step"]) == [0, 5, 10, 15, 20]  # the state before the first step, then every 5
    assert set(swarmsim.MEASURES) <= set(table.columns)
    said = swarmsim.read_table(path).attrs
    assert said["program"].startswith(f"swarm-batch {swarmsim.__version__} (commit ")
    assert said["seed"] == "3" and said["world"] == "640x480" and said["steps"] == "20"
    assert said["control TrackBarRadius"].startswith("90 (default ")
    assert said["setting Variance"] == "20 (default 0) at the first row"
    assert said["command"].startswith("swarm-batch --seed 3 --world 640x480")
    # Values left as they start are not listed.
    assert "control TrackBarPopulation" not in said


def test_world_run_is_the_runners_measure_table(tmp_path):
    batch("--seed", 21, "--control", "TrackBarPopulation=150", "--measure", tmp_path / "m.csv", "--every", 7,
          "--steps", 38)
    w = swarmsim.World(21)
    w.control("TrackBarPopulation", 150)
    frame = w.run(38, every=7)
    runner = pandas.read_csv(tmp_path / "m.csv", comment="#")
    # The same columns as the runner's, rule, space and population included.
    assert list(frame.columns) == list(runner.columns)
    pandas.testing.assert_frame_equal(frame, runner, check_dtype=False, rtol=1e-8)
    assert w.step_count == 38  # the steps after the last sample are run too
    assert frame.attrs["seed"] == "21" and frame.attrs["every"] == "7"
    assert frame.attrs["control TrackBarPopulation"] == "150 (default 300) at the first row"
    assert "sight radius" in frame.attrs["columns"]["sight_groups"]
    # Every value a text, whatever the run (the meanings of the columns a dict of texts).
    for attrs in (frame.attrs, swarmsim.World(2).run(1).attrs):
        assert all(isinstance(v, str) for k, v in attrs.items() if k != "columns")
        assert all(isinstance(v, str) for v in attrs["columns"].values())

    picked = swarmsim.World(21).run(10, every=5, measures=["groups", "local_alignment"], group_distance=30)
    assert list(picked.columns) == ["step", "groups", "local_alignment", "rule", "space", "population"]
    assert picked.attrs["group distance"] == "30"
    assert "--group-distance 30 " in picked.attrs["command"]
    with pytest.raises(ValueError, match="flockiness: not a measure"):
        w.run(5, measures=["flockiness"])
    with pytest.raises(ValueError, match="every"):
        w.run(5, every=0)


@pytest.mark.parametrize("which,listing", [("--list-controls", swarmsim.controls), ("--list-settings", swarmsim.settings)])
def test_parameter_listings_are_the_runners(which, listing):
    runner = json.loads(batch(which, "--json"))
    assert runner == listing()
    names = {p["name"]: p for p in runner}
    if which == "--list-controls":
        assert names["TrackBarRadius"]["kind"] == "track bar" and names["TrackBarRadius"]["max"] >= 200
        assert names["RadioGroupSpace"]["items"][1].lower().startswith("toroidal")
        assert names["ButtonRun"]["meaning"] == "Run the simulation until stopped (Space)"
    else:
        assert names["SightRadius"] == {"name": "SightRadius", "plain": "sight_radius", "kind": "integer", "min": 1,
                                        "max": 800, "default": "200", "meaning": names["SightRadius"]["meaning"]}
        assert names["Gravitation"]["kind"] == "real" and "min" not in names["Gravitation"]
    # Every name listed is one the world takes.
    w = swarmsim.World(1)
    for p in runner:
        if which == "--list-settings" and p["kind"] != "real":
            w.set(p["name"], p["default"])


def test_sweep_returns_the_merged_table(tmp_path):
    results = tmp_path / "results"
    plan = ("--batch", BATCH, "--seeds", "1..2", "--population", "60", "--steps", "20", "--every", "10",
            "--vary", "TrackBarRadius=40,80")
    frame = swarmsim.sweep(*plan, results=str(results), jobs=2, program=SWEEP)
    assert len(frame) == 2 * 2 * 3  # steps 0, 10 and 20 of each run
    assert list(frame.columns[:5]) == ["run", "seed", "TrackBarRadius", "step", "polarization"]
    assert frame.attrs["steps"] == "20" and frame.attrs["program"].startswith("swarm-sweep ")
    again = swarmsim.read_table(results / "sweep.csv")
    pandas.testing.assert_frame_equal(frame, again)
    assert frame.attrs["run 1 command"].startswith("swarm-batch --seed ")
    assert " --measure run-000001.csv " in frame.attrs["run 1 command"]
    with pytest.raises(RuntimeError, match="swarm-sweep failed"):
        swarmsim.sweep("--seeds", "1..2", "--vary", "NoSuchThing=1,2", "--batch", BATCH, results=str(results),
                       program=SWEEP)
    # Printing the commands runs nothing: the commands come back, one a run.
    commands = swarmsim.sweep(*plan, "--print-commands", results=str(tmp_path / "unused"), program=SWEEP)
    assert len(commands) == 4 and all(c.startswith(BATCH + " --seed ") for c in commands)
    assert not (tmp_path / "unused").exists()


def test_version_everywhere():
    for program in (BATCH, SWEEP):
        out = subprocess.run([program, "--version"], capture_output=True, text=True, check=True).stdout
        assert out.split()[1] == swarmsim.__version__


def rerun(path):
    return subprocess.run([BATCH, "--rerun", str(path)], capture_output=True, text=True)


def test_world_keeps_its_whole_script_and_its_table_reruns(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    batch("--seed", 4, "--world", "300x200", "--control", "TrackBarPopulation=40", "--steps", 3, "--save", "pop.txt")
    w = swarmsim.World(9, 300, 200)
    w.control("RadioGroupRules", 8)
    w.step(200)
    w.load_population("pop.txt")
    w.control("ButtonFollowNext")
    w.control("RadioGroupRules", 12)
    w.set("Variance", 30)
    frame = w.run(300, every=100)
    # The script before run() is in the attrs, in order, with the file's SHA-256.
    assert w.script[:12] == ["swarm-batch", "--seed", "9", "--world", "300x200", "--control", "RadioGroupRules=8",
                             "--steps", "200", "--load", "pop.txt", "--control"]
    assert frame.attrs["command"].startswith("swarm-batch --seed 9 --world 300x200 --control RadioGroupRules=8 "
                                             "--steps 200 --load pop.txt --control ButtonFollowNext --control "
                                             "RadioGroupRules=12 --set Variance=30 --measure - --every 100 ")
    assert frame.attrs["read pop.txt"] == "sha256 " + hashlib.sha256(open("pop.txt", "rb").read()).hexdigest()
    # A row before the first step, then every 100 (the load set the step counter to the file's).
    assert list(frame["step"].diff()[1:]) == [100, 100, 100] and set(frame["rule"]) == {12}
    assert w.script[-2:] == ["--steps", "300"]

    # write_csv writes swarm-batch's own file: read back equal, written again the same bytes,
    # and swarm-batch --rerun makes it again from the file alone.
    swarmsim.write_csv(frame, "t.csv")
    back = swarmsim.read_csv("t.csv")
    assert back.attrs == frame.attrs
    pandas.testing.assert_frame_equal(back, frame, check_dtype=False)
    swarmsim.write_csv(back, "again.csv")
    assert open("again.csv", "rb").read() == open("t.csv", "rb").read()
    done = rerun("t.csv")
    assert done.returncode == 0 and "byte for byte" in done.stdout, done.stdout + done.stderr
    # The command alone, given to swarm-batch, writes the same rows.
    out = subprocess.run(shlex.split(frame.attrs["command"].replace("swarm-batch", BATCH, 1)), capture_output=True,
                         text=True, check=True).stdout
    assert [l for l in out.splitlines() if not l.startswith("#")] == \
        [l for l in open("t.csv").read().splitlines() if not l.startswith("#")]

    # Changed rows are found; a changed input is refused by name.
    text = open("t.csv").read().splitlines(keepends=True)
    text[-1] = text[-1].replace(",12,", ",11,")
    open("edited.csv", "w").write("".join(text))
    assert rerun("edited.csv").returncode == 3
    open("pop.txt", "a").write("\n")
    done = rerun("t.csv")
    assert done.returncode == 2 and "pop.txt: changed" in done.stderr


def test_a_sweep_written_from_python_reruns(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    monkeypatch.setenv("TMPDIR", str(tmp_path))
    frame = swarmsim.sweep("--batch", BATCH, "--seeds", "1..2", "--population", "40", "--world", "300x200",
                           "--steps", "20", "--every", "10", "--vary", "TrackBarRadius=40,80", results="res",
                           jobs=2, program=SWEEP, progress=False)
    swarmsim.write_csv(frame, "study.csv")
    rows = lambda path: [l for l in open(path).read().splitlines() if not l.startswith("#")]
    assert rows("study.csv") == rows("res/sweep.csv")
    shutil.rmtree("res")
    done = rerun("study.csv")
    assert done.returncode == 0 and "each of its 4 runs" in done.stdout, done.stdout + done.stderr

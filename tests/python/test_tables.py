"""Tables a researcher can publish: what made them travels with them and loads in one
call; the sight measures agree with a NumPy recomputation from the agents' own
positions; the parameter listings are the runner's; World.run and sweep give DataFrames."""
import json
import os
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
    assert list(table["step"]) == [5, 10, 15, 20]
    assert set(swarmsim.MEASURES) <= set(table.columns)
    said = swarmsim.read_table(path).attrs
    assert said["program"] == f"swarm-batch {swarmsim.__version__}"
    assert said["seed"] == "3" and said["world"] == "640x480" and said["steps"] == "20"
    assert said["control TrackBarRadius"].startswith("90 (default ")
    assert said["setting Variance"] == "20 (default 0)"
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
    assert list(frame.columns) == ["step", *swarmsim.MEASURES]
    pandas.testing.assert_frame_equal(frame, runner[frame.columns], check_dtype=False, rtol=1e-8)
    assert w.step_count == 38  # the steps after the last sample are run too
    assert frame.attrs["seed"] == "21" and frame.attrs["every"] == 7
    assert frame.attrs["control TrackBarPopulation"] == "150 (default 300)"
    assert "sight radius" in frame.attrs["columns"]["sight_groups"]

    picked = swarmsim.World(21).run(10, every=5, measures=["groups", "local_alignment"], group_distance=30)
    assert list(picked.columns) == ["step", "groups", "local_alignment"]
    assert picked.attrs["group distance"] == 30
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
    assert len(frame) == 2 * 2 * 2
    assert list(frame.columns[:5]) == ["run", "seed", "TrackBarRadius", "step", "polarization"]
    assert frame.attrs["steps"] == "20" and frame.attrs["program"].startswith("swarm-sweep ")
    again = swarmsim.read_table(results / "sweep.csv")
    pandas.testing.assert_frame_equal(frame, again)
    with pytest.raises(RuntimeError, match="swarm-sweep failed"):
        swarmsim.sweep("--seeds", "1..2", "--vary", "NoSuchThing=1,2", "--batch", BATCH, results=str(results),
                       program=SWEEP)


def test_version_everywhere():
    for program in (BATCH, SWEEP):
        out = subprocess.run([program, "--version"], capture_output=True, text=True, check=True).stdout
        assert out.strip().endswith(" " + swarmsim.__version__)

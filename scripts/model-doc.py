#!/usr/bin/env python3
"""Writes docs/model.md from docs/model.md.in and the program's own words: the parameter
listing (swarm-batch --list-controls/--list-settings --json), the rule help pages
(swarm-help-json) and the measure definitions (the comment lines of a --measure table).

usage: model-doc.py SWARM_BATCH SWARM_HELP_JSON SOURCE_DIR [--write | --check]
--check (the default) fails, naming the first line that differs, when docs/model.md is not
what the program says today; --write writes it (beside, then renamed over)."""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

# The controls that change what the agents do (the rest draw, play or save).
MODEL_CONTROLS = ["TrackBarPopulation", "RadioGroupRules", "RadioGroupSpace", "TrackBarRadius",
                  "TrackBarIndependence", "TrackBarVariance", "RadioGroupAgent0Follows", "RadioGroupObstacles",
                  "TrackBarLaunchVelocity", "TrackBarSetDirection", "TrackBarSetVelocity", "ButtonReset",
                  "ButtonFollowRandomAgent", "ButtonFollowNext", "ButtonFollow139Hierarchy", "ButtonFollowThree"]

# Each rule's update, read from the code (src/rules); the names and help texts come from the program.
UPDATES = {
    0: "v_i unchanged.",
    1: "v_i <- v_j* (the nearest neighbour's velocity, copied exactly).",
    2: "Steering with S = sum of v_j over the agents in sight, n = their number (the Vicsek-like flock).",
    3: "Seek the cursor.",
    4: "Flee the cursor.",
    5: "colour_i <- colour_j*; the velocity is unchanged (shown only by colour scheme 0).",
    6: "Seek x_target(i) (agent 0 seeks the cursor instead when `RadioGroupAgent0Follows` is Y).",
    7: "As rule 6, then v_i <- v_i d_now / d_prev, d the plane distance to agent i+1 (mod N) now and at "
       "agent i's last update (kept when d_prev = 0 or the ratio is not finite).",
    8: "Seek x_j*.",
    9: "Flee x_j*.",
    10: "As rule 6, then with h the plane distance to agent i+1 (mod N): s_i <- s_i + (h_prev - h) / 1000, "
        "at most 0.5 when the gap did not shrink, at least 0.01 when it did.",
    11: "Seek the centre of the quarter of a 1680 x 1050 area holding x_i: (420 or 1260, 262.5 or 787.5); "
        "on a dividing line the previous agent's sum S is used again.",
    12: "With d the distance to j*: seek x_j* when d > r, flee it when d < r; at d = r the previous agent's "
        "sum S is used again.",
    13: "Agent i+1 (mod N) is moved to P(i) = (tan(20 i) 0.45 x 512 + 840, sin(20 i) 0.3 x 512 + 525), then "
        "agent i seeks it.",
    14: "Flee x_j* when s_j* > s_i, else seek it.",
    15: "With D the distance to the cursor in whole pixels: flee the cursor when D < r, else seek it.",
    16: "Gravitation: one body at the cursor, m = 1.",
    17: "Gravitation: four repulsors and the centre, each m = -0.1.",
    18: "Gravitation: one sun, m = 1.",
    19: "Gravitation: two suns, m = 1 each.",
    20: "Gravitation: the sun, m = 1; agents 2 ... N-1 also feel agent 0 (Mars, m = 0.1) and agent 1 "
        "(Jupiter, m = 0.3).",
    21: "As rule 20 with Mars m = 3.226836276e-7 and Jupiter m = 0.0007195616107787.",
    22: "dy_i <- dy_i + G / (H - y_i)^2 while y_i < H - 10 (the bottom edge is the Earth).",
}


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("model-doc: %s failed: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout


def cell(text):
    return str(text).replace("|", "\\|").replace("\n", " ")


def values(p):
    if "min" in p:
        return "%s..%s" % (p["min"], p["max"])
    if p.get("items"):
        return " \\| ".join("%d %s" % (k, cell(v)) for k, v in enumerate(p["items"]))
    return p["kind"]


def plain(fragment):
    text = re.sub(r"<[^>]+>", " ", fragment)
    return re.sub(r"\s+", " ", html.unescape(text)).strip()


def generate(batch, help_json, source):
    template = open(os.path.join(source, "docs", "model.md.in"), encoding="utf-8").read()
    controls = {p["name"]: p for p in json.loads(run(batch, "--list-controls", "--json"))}
    settings = json.loads(run(batch, "--list-settings", "--json"))
    missing = [name for name in MODEL_CONTROLS if name not in controls]
    if missing:
        sys.exit("model-doc: the program has no control " + ", ".join(missing))
    rows = ["| Name | Values | Default | Meaning |", "|---|---|---|---|"]
    for name in MODEL_CONTROLS:
        p = controls[name]
        rows.append("| `%s` | %s | %s | %s |" % (name, values(p), cell(p["default"]), cell(p["meaning"])))
    control_table = "\n".join(rows)
    rows = ["| Name | Range | Default | Meaning |", "|---|---|---|---|"]
    for p in settings:
        rows.append("| `%s` | %s | %s | %s |" % (p["name"], values(p), cell(p["default"]), cell(p["meaning"])))
    setting_table = "\n".join(rows)

    rules = controls["RadioGroupRules"]["items"]
    if len(rules) != len(UPDATES):
        sys.exit("model-doc: the program has %d rules, this script describes %d" % (len(rules), len(UPDATES)))
    pages = {p["rule"]: p for p in json.loads(run(help_json)) if p.get("rule", -1) >= 0}
    parts = []
    for k, name in enumerate(rules):
        page = pages.get(k)
        if page is None:
            sys.exit("model-doc: rule %d has no help page" % k)
        # The page's own words, without its picture's caption.
        body = re.sub(r"<h2>.*?</h2>", "", page["html"], flags=re.S)
        body = re.sub(r"<img[^>]*>|<p><i>.*?</i></p>", "", body, flags=re.S)
        parts.append("**Rule %s**\n\n- Help: %s\n- Update: %s" % (cell(name), plain(body), UPDATES[k]))
    rule_text = "\n\n".join(parts)

    header = run(batch, "--world", "64x64", "--control", "TrackBarPopulation=3", "--measure", "-", "--steps", "0")
    measures = []
    for line in header.splitlines():
        m = re.match(r"# column (\w+): (.*)", line)
        if m:
            measures.append("- `%s`: %s" % m.groups())
    version = run(batch, "--version").split()[1]
    out = template.replace("@SETTINGS@", setting_table).replace("@CONTROLS@", control_table)
    out = out.replace("@RULES@", rule_text).replace("@MEASURES@", "\n".join(measures))
    out = out.replace("@VERSION@", "Written for version %s." % version)
    return out


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] not in ("--write", "--check")):
        sys.exit(__doc__)
    batch, help_json, source = sys.argv[1:4]
    text = generate(batch, help_json, source)
    target = os.path.join(source, "docs", "model.md")
    if len(sys.argv) == 5 and sys.argv[4] == "--write":
        fd, partial = tempfile.mkstemp(prefix=".model.md.", dir=os.path.dirname(target))
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(partial, target)
        print("model-doc: wrote " + target)
        return
    try:
        have = open(target, encoding="utf-8").read()
    except OSError as e:
        sys.exit("model-doc: %s: %s (make model-doc writes it)" % (target, e.strerror))
    if have != text:
        a, b = have.splitlines(), text.splitlines()
        k = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
        sys.exit("model-doc: docs/model.md differs from what the program says at line %d (make model-doc):\n"
                 "  file:    %s\n  program: %s" % (k + 1, a[k] if k < len(a) else "(end)",
                                                   b[k] if k < len(b) else "(end)"))
    print("model-doc: docs/model.md agrees with the program")


main()

"""The form table for the stand-in engine of the page's browser test, read from the
form tables in src/ui (name, kind, parent, place, caption, items, range, initial value,
columns, colour), so the page is tried on every control the program has."""
import json
import pathlib
import os
import re
import subprocess
import sys

KINDS = {'GroupBox': 'group', 'TrackBar': 'trackbar', 'RadioGroup': 'radio', 'Edit': 'edit', 'Button': 'button',
         'Panel': 'panel', 'Label': 'label', 'Memo': 'memo', 'Shape': 'shape', 'Timer': 'timer'}
ROW = re.compile(r'\{"(\w+)", K::(\w+), "(\w*)", (-?\d+), (-?\d+), (-?\d+), (-?\d+),\s*"((?:[^"\\]|\\.)*)",\s*'
                 r'((?:"(?:[^"\\]|\\.)*"\s*)+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (\w+), (true|false)')
PARTS = ['form_description.cpp', 'rule_panel.cpp', 'music_panel.cpp', 'colour_panel.cpp', 'agent_resets.cpp',
         'tracking.cpp']


def text(literals):
    return json.loads('"' + ''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', literals)) + '"')


def listing():
    """The controls as swarm-batch lists them: the ranges and start values the form's rows
    leave to the parameter table."""
    batch = os.environ.get('SWARM_BATCH')
    if not batch:
        return {}
    out = subprocess.run([batch, '--list-controls', '--json'], check=True, capture_output=True, text=True).stdout
    return {r['name']: r for r in json.loads(out)}


def form(root):
    listed = listing()
    consts = {'P': -1, 'kSilver': 0xC0C0C0, 'kWhite': 0xFFFFFF}
    header = (root / 'src/ui/form_description.h').read_text()
    for m in re.finditer(r'constexpr int32_t (k\w+) = (0x[0-9A-Fa-f]+|\d+);', header):
        consts[m.group(1)] = int(m.group(2), 0)
    rows = []
    for part in PARTS:
        for m in ROW.finditer((root / 'src/ui' / part).read_text()):
            g = m.groups()
            kind = KINDS[g[1]]
            items = text(g[8]).split('|') if text(g[8]) else []
            colour = consts[g[13]] if g[13] in consts else int(g[13], 0)
            r = {'name': g[0], 'kind': kind, 'parent': g[2], 'left': int(g[3]), 'top': int(g[4]),
                 'width': int(g[5]), 'height': int(g[6]), 'caption': json.loads('"' + g[7] + '"'), 'items': items,
                 'min': int(g[9]), 'max': int(g[10]), 'columns': int(g[12]), 'colour': colour,
                 'bold': g[14] == 'true', 'enabled': True, 'visible': True, 'hint': 'about ' + g[0]}
            r['value'] = str(int(g[11])) if kind in ('trackbar', 'radio') else (r['caption'] if kind == 'edit' else '')
            if kind == 'trackbar' and r['min'] == r['max'] == 0:
                row = listed[g[0]]  # a row that leaves its range to the parameter table
                r['min'], r['max'], r['value'] = row['min'], row['max'], row['default']
            if kind == 'edit' and r['caption'] == '' and g[0] in listed:
                r['value'] = r['caption'] = listed[g[0]]['default']
            if kind == 'edit':
                # As the form marks them: three boxes take typing, two act on a click.
                r['input'] = g[0] in ('EditPop', 'EditAgentToTrack', 'EditLaunchVelocity')
                r['clickable'] = g[0] in ('EditSetDirection', 'EditSetVelocity')
            if kind != 'timer':
                rows.append(r)
    groups = [dict(r, controls=[c for c in rows if c['parent'] == r['name']]) for r in rows if r['kind'] == 'group']
    return {'groups': groups}


if __name__ == '__main__':
    json.dump(form(pathlib.Path(__file__).resolve().parents[2]), sys.stdout, indent=0)

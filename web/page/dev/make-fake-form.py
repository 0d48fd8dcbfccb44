#!/usr/bin/env python3
"""Writes dev/form.json for the fake engine from the form tables in src/ui, so the
page can be worked on before the WebAssembly core is built. Not part of the page."""
import json, pathlib, re, sys

root = pathlib.Path(__file__).resolve().parents[3]
consts = {'P': -1, 'kSilver': 0xC0C0C0, 'kWhite': 0xFFFFFF}
for m in re.finditer(r'constexpr int32_t (k\w+) = (0x[0-9A-Fa-f]+|\d+);', (root / 'src/ui/form_description.h').read_text()):
    consts[m.group(1)] = int(m.group(2), 0)
kinds = {'GroupBox': 'groupbox', 'TrackBar': 'trackbar', 'RadioGroup': 'radio', 'Edit': 'edit', 'Button': 'button',
         'Panel': 'panel', 'Label': 'label', 'Memo': 'memo', 'Shape': 'shape', 'Timer': 'timer'}
row = re.compile(r'\{"(\w+)", K::(\w+), "(\w*)", (-?\d+), (-?\d+), (-?\d+), (-?\d+),\s*"((?:[^"\\]|\\.)*)",\s*'
                 r'((?:"(?:[^"\\]|\\.)*"\s*)+), (-?\d+), (-?\d+), (-?\d+), (-?\d+), (\w+), (true|false)')
def num(s):
    return consts[s] if s in consts else int(s, 0)
def text(s):
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', s)
    return json.loads('"' + ''.join(parts) + '"')
rows = []
for name in ['form_description.cpp', 'rule_panel.cpp', 'music_panel.cpp', 'colour_panel.cpp', 'agent_resets.cpp',
             'tracking.cpp']:
    src = (root / 'src/ui' / name).read_text()
    for m in row.finditer(src):
        g = m.groups()
        kind = kinds[g[1]]
        items = text(g[8]).split('|') if text(g[8]) else []
        r = {'name': g[0], 'kind': kind, 'parent': g[2], 'left': int(g[3]), 'top': int(g[4]), 'width': int(g[5]),
             'height': int(g[6]), 'caption': json.loads('"' + g[7] + '"'), 'items': items, 'min': int(g[9]),
             'max': int(g[10]), 'columns': int(g[12]), 'colour': num(g[13]), 'bold': g[14] == 'true',
             'enabled': True, 'visible': True, 'hint': g[0]}
        r['value'] = str(int(g[11])) if kind in ('trackbar', 'radio') else (r['caption'] if kind == 'edit' else '')
        rows.append(r)
rows = [r for r in rows if r['kind'] != 'timer']
groups = [dict(r, controls=[c for c in rows if c['parent'] == r['name']]) for r in rows if r['kind'] == 'groupbox']
json.dump({'groups': groups}, sys.stdout, indent=0)

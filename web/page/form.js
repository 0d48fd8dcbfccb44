// The panel's table as the core exports it, read into one flat list of rows with
// the same fields whatever shape the export takes (groups holding controls, or
// one list naming each control's parent). No DOM here: the page and its tests share it.

const KINDS = {
  groupbox: 'group', group: 'group', trackbar: 'trackbar', track: 'trackbar', slider: 'trackbar',
  radiogroup: 'radio', radio: 'radio', check: 'check', checkbox: 'check', edit: 'edit', editbox: 'edit',
  button: 'button', panel: 'panel', label: 'label', memo: 'memo', shape: 'shape', timer: 'timer',
};

// 'track bar', 'TrackBar', 'radio_group' ... as one of the kinds the panel draws; unknown kinds pass through.
export function normaliseKind(kind) {
  const k = String(kind ?? '').toLowerCase().replace(/[^a-z]/g, '');
  return KINDS[k] ?? k;
}

function pick(row, ...names) {
  for (const n of names) {
    if (row[n] !== undefined) return row[n];
    const cap = n[0].toUpperCase() + n.slice(1);
    if (row[cap] !== undefined) return row[cap];
  }
  return undefined;
}

function num(v, fallback) {
  const n = Number(v);
  return v === undefined || v === null || v === '' || !Number.isFinite(n) ? fallback : n;
}

function items(v) {
  if (Array.isArray(v)) return v.map(String);
  if (typeof v === 'string' && v !== '') return v.split('|');
  return [];
}

// One control's row with the fields the panel reads, from whatever names the export uses.
export function readRow(raw, parent = '') {
  const kind = normaliseKind(pick(raw, 'kind', 'type'));
  const value = pick(raw, 'value', 'initial', 'position', 'itemIndex', 'text');
  const hint = String(pick(raw, 'hint', 'tooltip', 'meaning') ?? '');
  // Only a few boxes take typing and a few act on a click; the export says which, and
  // where it does not, the box's own tooltip does ("type a whole number", "click it").
  const input = pick(raw, 'input');
  const readOnly = pick(raw, 'readOnly', 'readonly') ?? (input !== undefined ? !input : !/\btype\b/i.test(hint));
  const clickable = pick(raw, 'clickable') ?? /\bclick it\b/i.test(hint);
  return {
    name: String(pick(raw, 'name')),
    kind,
    parent: String(pick(raw, 'parent') ?? parent ?? ''),
    left: num(pick(raw, 'left', 'x'), null),
    top: num(pick(raw, 'top', 'y'), null),
    width: num(pick(raw, 'width', 'w'), null),
    height: num(pick(raw, 'height', 'h'), null),
    caption: String(pick(raw, 'caption', 'text') ?? ''),
    items: items(pick(raw, 'items')),
    itemHints: items(pick(raw, 'itemHints', 'itemTips')),
    min: num(pick(raw, 'min'), 0),
    max: num(pick(raw, 'max'), 0),
    value: value === undefined || value === null ? '' : String(value),
    columns: num(pick(raw, 'columns', 'frequency'), 1),
    colour: num(pick(raw, 'colour', 'color'), -1),
    bold: Boolean(pick(raw, 'bold')),
    enabled: pick(raw, 'enabled') !== false,
    visible: pick(raw, 'visible') !== false,
    hint,
    readOnly: kind === 'edit' && readOnly === true,
    digitsOnly: Boolean(pick(raw, 'digitsOnly')),
    clickable: kind === 'edit' && clickable === true,
  };
}

// Every row of the form, parents before their children, each name once. A control
// named in several places (a group's list of names, the list of controls) is one row
// with the fields of all of them; a group's list of names makes it their parent.
export function flattenForm(form) {
  const raws = new Map();
  const parentOf = new Map();
  const add = (raw, parent) => {
    if (typeof raw === 'string') {
      if (parent && !parentOf.has(raw)) parentOf.set(raw, parent);
      return;
    }
    if (!raw || typeof raw !== 'object') return;
    const name = pick(raw, 'name');
    if (name === undefined) return;
    const key = String(name);
    const merged = raws.get(key) ?? {};
    for (const [k, v] of Object.entries(raw)) {
      if (v !== undefined && !(k in merged) && k !== 'controls' && k !== 'children' && k !== 'Controls') merged[k] = v;
    }
    raws.set(key, merged);
    if (parent && !parentOf.has(key)) parentOf.set(key, parent);
    for (const child of pick(raw, 'controls', 'children') ?? []) add(child, key);
  };
  const f = form ?? {};
  const list = Array.isArray(f) ? f : [...(pick(f, 'groups') ?? []), ...(pick(f, 'controls') ?? [])];
  for (const raw of list) add(raw, '');
  const out = [];
  for (const [name, raw] of raws) {
    const row = readRow(raw, parentOf.get(name) ?? '');
    if (!row.parent && parentOf.has(name)) row.parent = parentOf.get(name);
    out.push(row);
  }
  // Parents first, whatever order the export lists them in.
  const byName = new Map(out.map((r) => [r.name, r]));
  const ordered = [];
  const placed = new Set();
  const place = (r, depth = 0) => {
    if (placed.has(r.name) || depth > out.length) return;
    const p = byName.get(r.parent);
    if (p && p !== r) place(p, depth + 1);
    placed.add(r.name);
    ordered.push(r);
  };
  for (const r of out) place(r);
  return ordered;
}

// Whether every drawn control has a place and size of its own, so the panel can keep its designed layout.
export function hasGeometry(rows) {
  const drawn = rows.filter((r) => r.kind !== 'timer');
  return drawn.length > 0 && drawn.every((r) => r.left !== null && r.top !== null && r.width !== null && r.height !== null);
}

// The panel itself: the group with no parent; the first such when there are several.
export function panelRow(rows) {
  return rows.find((r) => r.kind === 'group' && !r.parent) ?? null;
}

// The place of item index of a radio group's items laid out in columns, filled column by column.
export function radioItemRect(box, count, columns, index) {
  const cols = Math.max(1, columns | 0);
  const rows = Math.ceil(count / cols);
  const col = Math.floor(index / Math.max(1, rows));
  const row = index % Math.max(1, rows);
  const w = Math.floor(box.width / cols);
  const h = rows > 0 ? Math.floor(box.height / rows) : box.height;
  return { left: box.left + col * w, top: box.top + row * h, width: w, height: h };
}

// A colour stored as 0x00BBGGRR, as CSS.
export function cssColour(c) {
  const v = Number(c) >>> 0;
  const hex = (n) => n.toString(16).padStart(2, '0');
  return '#' + hex(v & 255) + hex((v >> 8) & 255) + hex((v >> 16) & 255);
}

// The colour a control shows: its own, else the nearest ancestor's, else the panel's.
export function inheritedColour(byName, row, panelColour = 0xff8000) {
  for (let at = row, depth = 0; at && depth < 64; at = byName.get(at.parent), depth++) {
    if (at.colour >= 0) return at.colour;
  }
  return panelColour;
}

// A caption as shown: "&&" is one ampersand, a single "&" only marks a key and is not shown.
export function captionText(caption) {
  return String(caption).replace(/&(&?)/g, (_, two) => two);
}

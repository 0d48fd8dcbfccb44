// The web page's logic that does not need a browser: reading the core's form table,
// the mouse state codes of the display gestures, the shortcuts, the pop-up's items,
// the Measures plot's axes and the help's links.
import assert from 'node:assert/strict';
import test from 'node:test';

import { captionText, cssColour, flattenForm, hasGeometry, normaliseKind, panelRow, radioItemRect } from '../../web/page/form.js';
import { findPage } from '../../web/page/help.js';
import { arrowKey, matchesShortcut, mouseStateCode, parseShortcut, shortcutLabel } from '../../web/page/keys.js';
import { popupItems } from '../../web/page/menu.js';
import { columns, isShare, niceTicks, tickLabel } from '../../web/page/plot.js';

test('the form table reads the same in either shape, parents before children', () => {
  const grouped = {
    groups: [
      { name: 'GroupBoxControls', kind: 'GroupBox', parent: '', left: 24, top: 32, width: 960, height: 910, caption: 'Swarm Simulator', colour: 0xff8000,
        controls: [{ name: 'GroupBox11', kind: 'group box', left: 13, top: 25, width: 295, height: 330, caption: ' World  Time && Space ',
          controls: [{ name: 'RadioGroupSpace', kind: 'radio group', left: 10, top: 245, width: 175, height: 75, items: 'Bounded|Toroidal|Infinite', value: 1, columns: 2 }] }] },
    ],
  };
  // The same controls as one flat list, children listed before their parents, fields in the core's capitals.
  const flat = [
    { Name: 'RadioGroupSpace', Kind: 'RadioGroup', Parent: 'GroupBox11', Left: 10, Top: 245, Width: 175, Height: 75, Items: ['Bounded', 'Toroidal', 'Infinite'], Initial: 1, Columns: 2 },
    { Name: 'GroupBox11', Kind: 'GroupBox', Parent: 'GroupBoxControls', Left: 13, Top: 25, Width: 295, Height: 330, Caption: ' World  Time && Space ' },
    { Name: 'GroupBoxControls', Kind: 'GroupBox', Parent: '', Left: 24, Top: 32, Width: 960, Height: 910, Caption: 'Swarm Simulator', Colour: 0xff8000 },
  ];
  // Groups naming their controls, beside the list of every control's full row.
  const named = {
    groups: [{ name: 'GroupBoxControls', caption: 'Swarm Simulator', parent: '', controls: ['GroupBox11'] },
      { name: 'GroupBox11', caption: ' World  Time && Space ', parent: 'GroupBoxControls', controls: ['RadioGroupSpace'] }],
    controls: [
      { name: 'GroupBoxControls', kind: 'group', parent: '', left: 24, top: 32, width: 960, height: 910, caption: 'Swarm Simulator', colour: 0xff8000 },
      { name: 'GroupBox11', kind: 'group', parent: 'GroupBoxControls', left: 13, top: 25, width: 295, height: 330 },
      { name: 'RadioGroupSpace', kind: 'radio', parent: 'GroupBox11', left: 10, top: 245, width: 175, height: 75, items: ['Bounded', 'Toroidal', 'Infinite'], initial: 1, value: '1', columns: 2 },
    ],
  };
  for (const form of [grouped, flat, named]) {
    const rows = flattenForm(form);
    assert.deepEqual(rows.map((r) => r.name), ['GroupBoxControls', 'GroupBox11', 'RadioGroupSpace']);
    const space = rows[2];
    assert.equal(space.parent, 'GroupBox11');
    assert.equal(space.kind, 'radio');
    assert.deepEqual(space.items, ['Bounded', 'Toroidal', 'Infinite']);
    assert.equal(space.value, '1');
    assert.deepEqual([space.left, space.top, space.width, space.height, space.columns], [10, 245, 175, 75, 2]);
    assert.equal(panelRow(rows).name, 'GroupBoxControls');
    assert.ok(hasGeometry(rows));
    assert.equal(rows[1].caption, ' World  Time && Space ');
    assert.equal(rows[1].kind, 'group');
  }
  // Without places and sizes the panel flows instead of keeping a layout it does not have.
  assert.equal(hasGeometry(flattenForm([{ name: 'ButtonRun', kind: 'button', caption: 'Run' }])), false);
  // A name that comes twice is one control.
  assert.equal(flattenForm([{ name: 'A', kind: 'button' }, { name: 'A', kind: 'label' }]).length, 1);
});

test('which boxes take typing and which act on a click', () => {
  const cases = [
    // the export's fields, the tooltip -> read-only, clickable
    [{ input: true }, 'Number of agents', false, false],
    [{ input: false }, 'Iterations so far', true, false],
    [{ input: false, clickable: true }, 'The heading set last', true, true],
    [{ readOnly: true, input: true }, '', true, false],
    // Without the fields, the tooltip tells.
    [{}, 'Number of agents: type a whole number from 3 to 700', false, false],
    [{}, 'The heading set last; click it to sweep every agent through a round of headings', true, true],
    [{}, 'The iterations counter', true, false],
  ];
  for (const [fields, hint, readOnly, clickable] of cases) {
    const [row] = flattenForm([{ name: 'EditX', kind: 'edit', hint, ...fields }]);
    assert.deepEqual([row.readOnly, row.clickable], [readOnly, clickable], JSON.stringify([fields, hint]));
  }
  // Only boxes: a button's tooltip saying "click it" makes no box of it.
  const [button] = flattenForm([{ name: 'B', kind: 'button', hint: 'click it' }]);
  assert.deepEqual([button.readOnly, button.clickable], [false, false]);
});

test('kinds, colours and captions as the panel shows them', () => {
  const kinds = [['TrackBar', 'trackbar'], ['track bar', 'trackbar'], ['radio', 'radio'], ['RadioGroup', 'radio'], ['edit box', 'edit'],
    ['GroupBox', 'group'], ['check', 'check'], ['Timer', 'timer'], ['Memo', 'memo']];
  for (const [given, want] of kinds) assert.equal(normaliseKind(given), want, given);
  // 0x00BBGGRR: the panel's orange-blue is blue, the exit box red.
  assert.equal(cssColour(0xff8000), '#0080ff');
  assert.equal(cssColour(0x0000ff), '#ff0000');
  assert.equal(cssColour(0x988d74), '#748d98');
  assert.equal(captionText(' World  Time && Space '), ' World  Time & Space ');
  assert.equal(captionText('&Save Session...'), 'Save Session...');
});

test('radio items fill column by column inside the group', () => {
  const box = { left: 4, top: 13, width: 167, height: 60 };
  const cases = [
    // items, columns, index -> left, top (the Space group: 6 items in 2 columns, 3 rows)
    [6, 2, 0, 4, 13], [6, 2, 2, 4, 53], [6, 2, 3, 87, 13], [6, 2, 5, 87, 53],
    // one row of 4
    [4, 4, 3, 4 + 3 * 41, 13],
    // 14 colours in 4 columns: 4 rows, the last item second in the last column
    [14, 4, 13, 4 + 3 * 41, 28],
  ];
  for (const [n, cols, i, left, top] of cases) {
    const r = radioItemRect(box, n, cols, i);
    assert.deepEqual([r.left, r.top], [left, top], `${n} items, ${cols} columns, item ${i}`);
  }
});

test('a press gives the mouse state code the desktop gives it', () => {
  const press = (button, mods = {}, buttons = 0, detail = 1) => ({ button, buttons, detail, shiftKey: false, altKey: false, ctrlKey: false, ...mods });
  const cases = [
    ['left: fix the cursor', press(0), 8],
    ['shift-left: musician', press(0, { shiftKey: true }), 9],
    ['alt-left: colour', press(0, { altKey: true }), 10],
    ['ctrl-left: obstacles', press(0, { ctrlKey: true }), 12],
    ['wheel: panel', press(1), 32],
    ['shift-wheel: probe', press(1, { shiftKey: true }), 33],
    ['ctrl-wheel: launch', press(1, { ctrlKey: true }), 36],
    ['right', press(2), 16],
    ['double left', press(0, {}, 1, 2), 72],
    ['left with right held', press(0, {}, 2), 24],
    ['triple left is a plain press', press(0, {}, 1, 3), 8],
  ];
  for (const [what, e, code] of cases) assert.equal(mouseStateCode(e), code, what);
  assert.equal(arrowKey({ key: 'ArrowLeft' }), 'Left');
  assert.equal(arrowKey({ key: 'ArrowDown' }), 'Down');
  assert.equal(arrowKey({ key: 's' }), null);
});

test('shortcuts match their keys and only with their modifiers', () => {
  const key = (k, code, mods = {}) => ({ key: k, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });
  const cases = [
    ['S', key('s', 'KeyS'), true],
    ['S', key('s', 'KeyS', { ctrlKey: true }), false],
    ['Space', key(' ', 'Space'), true],
    ['Ctrl+Q', key('q', 'KeyQ', { ctrlKey: true }), true],
    ['Ctrl+Q', key('q', 'KeyQ'), false],
    ['Ctrl+S', key('s', 'KeyS', { metaKey: true }), true],
    ['Ctrl+E', key('e', 'KeyE', { ctrlKey: true, shiftKey: true }), false],
    // The letter is the key's place, whatever Ctrl makes of it on the layout.
    ['Ctrl+S', key('\u0013', 'KeyS', { ctrlKey: true }), true],
  ];
  for (const [text, e, want] of cases) assert.equal(matchesShortcut(parseShortcut(text), e), want, `${text} vs ${JSON.stringify(e)}`);
  assert.equal(parseShortcut(''), null);
  assert.equal(shortcutLabel('Ctrl+Q'), 'Ctrl+Q');
  assert.equal(shortcutLabel('Space'), 'Space');
});

test('the pop-up shows the command table\'s captions and keys in the desktop\'s order', () => {
  const commands = [
    { name: 'ButtonRun', menu: 'Run', shortcut: '' }, { name: 'ButtonStep', menu: 'Step', shortcut: 'S' },
    { name: 'ButtonStop', menu: 'Stop', shortcut: '' }, { name: 'RunOrStop', menu: '', shortcut: 'Space' },
    { name: 'Reset1', menu: 'Reset', shortcut: '' }, { name: 'ButtonClear', menu: 'Clear Screen', shortcut: '' },
    { name: 'Panel1', menu: 'Exit', shortcut: 'Ctrl+Q' }, { name: 'Hidden1', menu: 'Hidden', shortcut: '' },
    { name: 'Visible1', menu: 'Visible', shortcut: '' }, { name: 'SaveSession1', menu: 'Save Session...', shortcut: '' },
    { name: 'OpenSession1', menu: 'Open Session...', shortcut: '' }, { name: 'SaveReplay1', menu: 'Save Replay...', shortcut: '' },
    { name: 'ButtonSavePopulation', menu: '', shortcut: 'Ctrl+S' }, { name: 'ButtonSaveImage', menu: '', shortcut: 'Ctrl+E' },
    { name: 'Gesture', menu: '', shortcut: '' }, { name: 'NewThing', menu: 'New Thing', shortcut: '' },
  ];
  const items = popupItems(commands, {}, 'Seed 7');
  const top = items.filter((i) => !i.separator).map((i) => i.label);
  assert.deepEqual(top.slice(0, 8), ['Swarm Simulator', 'Run', 'Step', 'Stop', 'Reset', 'Clear Screen', 'Exit', 'Controls']);
  // The first row is a title that cannot be chosen, not a blank item.
  assert.equal(items[0].enabled, false);
  const find = (label) => items.find((i) => i.label === label);
  assert.equal(find('Run').shortcut, 'Space');
  assert.equal(find('Stop').shortcut, 'Space');
  assert.equal(find('Step').shortcut, 'S');
  assert.equal(find('Exit').shortcut, 'Ctrl+Q');
  assert.equal(find('Save Agents...').command, 'ButtonSavePopulation');
  assert.equal(find('Save Agents...').shortcut, 'Ctrl+S');
  assert.equal(find('Save Picture...').shortcut, 'Ctrl+E');
  assert.deepEqual(find('Controls').submenu.map((i) => [i.label, i.command, Boolean(i.bold)]), [['Hidden', 'Hidden1', false], ['Visible', 'Visible1', true]]);
  // A pop-up command the page does not know yet still shows; commands without a caption never do.
  assert.equal(find('New Thing').command, 'NewThing');
  assert.ok(!items.some((i) => i.command === 'Gesture'));
  assert.equal(find('Seed 7').enabled, false);
  assert.ok(top.indexOf('Save Session...') > top.indexOf('Save Agents...'));
});

test('the Measures plot: its columns, its axes and which measures are shares', () => {
  const { steps, measures } = columns({ names: ['polarization', 'step', 'groups'], rows: [[0.5, 10, 3], [0.25, 20, 4]] });
  assert.deepEqual(steps, [10, 20]);
  assert.deepEqual(measures.map((m) => [m.name, m.values]), [['polarization', [0.5, 0.25]], ['groups', [3, 4]]]);
  // With no step column the rows count as steps.
  assert.deepEqual(columns({ names: ['groups'], rows: [[1], [2], [3]] }).steps, [0, 1, 2]);
  for (const [lo, hi] of [[0, 1], [3, 997], [12.3, 12.31], [-5, 5], [7, 7]]) {
    const t = niceTicks(lo, hi);
    assert.ok(t.min <= lo && t.max >= hi && t.step > 0, `${lo}..${hi}: ${JSON.stringify(t)}`);
    assert.ok((t.max - t.min) / t.step <= 12, `${lo}..${hi}: not too many ticks`);
    const mantissa = t.step / Math.pow(10, Math.floor(Math.log10(t.step)));
    assert.ok([1, 2, 2.5, 5].some((m) => Math.abs(mantissa - m) < 1e-9), `${lo}..${hi}: round step ${t.step}`);
  }
  for (const n of ['polarization', 'Polarization', 'Milling', 'largest_group_share', 'Largest group share']) assert.ok(isShare(n), n);
  for (const n of ['nearest_mean', 'Groups', 'Mean speed', 'Largest sight group share', 'Local alignment']) assert.ok(!isShare(n), n);
  // Steps: whole ticks over a span of several steps, however few the samples.
  for (const [lo, hi] of [[149, 150], [0, 0], [10, 13], [0, 12345]]) {
    const t = niceTicks(lo, hi, 7, true);
    assert.ok(Number.isInteger(t.step) && t.step >= 1 && t.min <= lo && t.max >= hi && t.max - t.min >= 6, `${lo}..${hi}: ${JSON.stringify(t)}`);
  }
  const labels = [['26.436966', 26.436966, 0.000001], ['26.44', 26.44, 0.01], ['1500', 1500, 500], ['0.2', 0.2, 0.2]];
  for (const [want, v, step] of labels) assert.equal(tickLabel(v, step), want);
});

test('a help link finds its page by id, else by title', () => {
  const pages = [{ id: 'start', title: 'The simulator' }, { title: 'Keys and mouse' }, { id: 'rule2', title: 'Rule 2' }];
  assert.equal(findPage(pages, 'page:rule2'), 2);
  assert.equal(findPage(pages, 'page:Keys and mouse'), 1);
  assert.equal(findPage(pages, 'page:nowhere'), -1);
});

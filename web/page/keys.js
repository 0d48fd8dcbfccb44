// Mouse and keyboard as the core reads them: the mouse state code of a press, the
// arrow keys, and the window's shortcuts in the command table's words ("Ctrl+Q").
// No DOM here beyond reading an event's fields.

// Bits: Shift 1, Alt 2, Ctrl 4, left 8, right 16, middle 32, double-click 64; every
// button held counts, the pressed one included.
export function mouseStateCode(e) {
  const pressed = e.button === 0 ? 1 : e.button === 1 ? 4 : e.button === 2 ? 2 : 0;
  const held = (e.buttons ?? 0) | pressed;
  return (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) | (held & 1 ? 8 : 0) |
         (held & 2 ? 16 : 0) | (held & 4 ? 32 : 0) | ((e.detail ?? 0) === 2 ? 64 : 0);
}

const ARROWS = { ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down' };

// 'Left'|'Right'|'Up'|'Down' for an arrow key, else null.
export function arrowKey(e) {
  return ARROWS[e.key] ?? null;
}

// "Ctrl+Shift+S" read into its modifiers and key (upper case); null for an empty text.
export function parseShortcut(text) {
  if (!text) return null;
  const parts = String(text).split('+').map((p) => p.trim()).filter(Boolean);
  const sc = { ctrl: false, alt: false, shift: false, key: '' };
  for (const p of parts) {
    const u = p.toUpperCase();
    if (u === 'CTRL' || u === 'CONTROL' || u === 'META') sc.ctrl = true;
    else if (u === 'ALT') sc.alt = true;
    else if (u === 'SHIFT') sc.shift = true;
    else sc.key = u;
  }
  return sc.key ? sc : null;
}

function eventKey(e) {
  if (e.key === ' ' || e.code === 'Space') return 'SPACE';
  // The physical letter, so Ctrl+S is S whatever the layout makes of it with Ctrl held.
  if (/^Key[A-Z]$/.test(e.code ?? '')) return e.code.slice(3);
  if (e.key === 'Escape') return 'ESC';
  return String(e.key ?? '').toUpperCase();
}

// Whether a key event is that shortcut, with exactly its modifiers (Cmd counts as Ctrl).
export function matchesShortcut(sc, e) {
  if (!sc) return false;
  const ctrl = Boolean(e.ctrlKey || e.metaKey);
  return ctrl === sc.ctrl && Boolean(e.altKey) === sc.alt && Boolean(e.shiftKey) === sc.shift && eventKey(e) === sc.key;
}

// The shortcut as a menu shows it.
export function shortcutLabel(text) {
  const sc = parseShortcut(text);
  if (!sc) return '';
  const key = sc.key.length === 1 ? sc.key : sc.key[0] + sc.key.slice(1).toLowerCase();
  return [sc.ctrl && 'Ctrl', sc.alt && 'Alt', sc.shift && 'Shift', key].filter(Boolean).join('+');
}

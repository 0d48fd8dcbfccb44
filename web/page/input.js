// The person's hands on the page: the display's gestures, the cursor and a long press,
// and the keys (the arrows steer agent 0, F1 opens the help, the command table's shortcuts).
import { arrowKey, matchesShortcut, mouseStateCode, parseShortcut } from './keys.js';

// A control that takes keys itself: Space presses it, the arrows move within it.
function ownsKeys(target) {
  return target instanceof Element && target.id !== 'display' &&
    Boolean(target.closest('input, button, textarea, select, [role=button], [role=menuitem], [role=radio], [tabindex]'));
}

export function isTyping(target) {
  return target instanceof HTMLInputElement && target.type === 'text' && !target.readOnly || target instanceof HTMLTextAreaElement && !target.readOnly;
}

// The display's gestures and the cursor, as the core takes them.
export function setUpPointer(page) {
  const { display, sound, worldPoint } = page;
  display.addEventListener('mousedown', (e) => {
    sound.unlock();
    // The wheel's press is a gesture here, not the browser's scrolling.
    if (e.button === 1) e.preventDefault();
    page.send('Gesture', { code: mouseStateCode(e), ...worldPoint(e) });
  });
  // A long press of a finger or pen opens the menu, as the right button does.
  let press = null;
  display.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    clearTimeout(press?.timer);
    press = { x: e.clientX, y: e.clientY, timer: setTimeout(() => { press = null; if (!page.exited) page.showPopup(e.clientX, e.clientY); }, 550) };
  });
  display.addEventListener('pointermove', (e) => {
    if (press && Math.hypot(e.clientX - press.x, e.clientY - press.y) > 10) { clearTimeout(press.timer); press = null; }
  });
  for (const end of ['pointerup', 'pointercancel']) display.addEventListener(end, () => { clearTimeout(press?.timer); press = null; });
  // Moves go as the desktop sends them: at most one a frame, the latest.
  let cursor = null, cursorQueued = false;
  display.addEventListener('mousemove', (e) => {
    cursor = worldPoint(e);
    if (cursorQueued) return;
    cursorQueued = true;
    requestAnimationFrame(() => { cursorQueued = false; if (cursor) page.send('Cursor', cursor); cursor = null; });
  });
  display.addEventListener('auxclick', (e) => e.preventDefault());
}

// The keys, and the question of the browser before leaving a run or unsaved changes.
export function setUpKeys(page) {
  const { engine, sound } = page;
  const shortcuts = engine.commands.filter((c) => c.shortcut).map((c) => ({ name: c.name, sc: parseShortcut(c.shortcut) }));
  document.addEventListener('pointerdown', () => sound.unlock(), true);
  document.addEventListener('keydown', (e) => {
    sound.unlock();
    if (e.defaultPrevented || page.popup.open || e.target.closest?.('.window, .message')) return;
    const arrow = arrowKey(e);
    // A focused control keeps its keys: the arrows move within a radio group or slider, Space presses a button.
    const owned = ownsKeys(e.target);
    if (arrow) {
      if (owned) return;
      // With the world (or nothing) focused the arrows steer agent 0 and go no further.
      e.preventDefault();
      page.send('Key', { key: arrow });
      return;
    }
    if (e.key === 'F1') {
      e.preventDefault();
      page.help.show();
      return;
    }
    for (const { name, sc } of shortcuts) {
      if (!matchesShortcut(sc, e)) continue;
      // Letters and Space typed into a text box are the box's; Space on a button presses it.
      if (!sc.ctrl && !sc.alt && (isTyping(e.target) || owned)) return;
      e.preventDefault();
      page.run(name);
      return;
    }
  });
  window.addEventListener('beforeunload', (e) => {
    if ((page.running || page.unsaved) && !page.exited) { e.preventDefault(); e.returnValue = ''; }
  });
}

// The page: the world's picture filling the window, the floating panel, the
// pop-up menu, the gestures and keys, the Measures and Help windows, sound and
// files, all over one engine (the core in a worker). Every change to the world
// goes through engine.do, the core's command table, so the journal records it.
import { download, pickFile, Recorder, stampedName } from './files.js';
import { HelpWindow } from './help.js';
import { arrowKey, matchesShortcut, mouseStateCode, parseShortcut } from './keys.js';
import { popupItems, Popup } from './menu.js';
import { Panel } from './panel.js';
import { MeasuresWindow } from './plot.js';
import { Sound } from './sound.js';

function seedFromPage() {
  const asked = new URLSearchParams(location.search).get('seed');
  if (asked !== null && /^\d+$/.test(asked) && Number(asked) <= 0xffffffff) return Number(asked);
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

// A message box: the text and an OK button; resolves once closed.
function showMessage({ kind = 'info', text = '' }) {
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.className = 'message ' + kind;
    box.setAttribute('role', kind === 'error' ? 'alertdialog' : 'dialog');
    const p = document.createElement('div');
    p.className = 'message-text';
    p.textContent = text;
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.onclick = () => { box.remove(); resolve(); };
    box.addEventListener('keydown', (e) => { if (e.key === 'Escape' || e.key === 'Enter') { e.stopPropagation(); ok.click(); } });
    box.append(p, ok);
    (document.getElementById('messages') ?? document.body).appendChild(box);
    ok.focus();
  });
}

// The question before quitting with unsaved changes; resolves 'save', 'discard' or 'cancel'.
function askToQuit(question) {
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.className = 'message question';
    box.id = 'quit-question';
    box.setAttribute('role', 'dialog');
    const p = document.createElement('div');
    p.className = 'message-text';
    p.textContent = question + '\nSave the session before quitting?';
    const buttons = document.createElement('div');
    buttons.className = 'message-buttons';
    const answer = (value) => { box.remove(); resolve(value); };
    const add = (text, value) => {
      const b = document.createElement('button');
      b.textContent = text;
      b.dataset.answer = value;
      b.onclick = () => answer(value);
      buttons.appendChild(b);
      return b;
    };
    const save = add('Save Session...', 'save');
    add('Discard', 'discard');
    add('Cancel', 'cancel');
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') { e.stopPropagation(); answer('cancel'); }
    });
    box.append(p, buttons);
    (document.getElementById('messages') ?? document.body).appendChild(box);
    save.focus();
  });
}

// A control that takes keys itself: Space presses it, the arrows move within it.
function ownsKeys(target) {
  return target instanceof Element && target.id !== 'display' &&
    Boolean(target.closest('input, button, textarea, select, [role=button], [role=menuitem], [role=radio], [tabindex]'));
}

function isTyping(target) {
  return target instanceof HTMLInputElement && target.type === 'text' && !target.readOnly || target instanceof HTMLTextAreaElement && !target.readOnly;
}

export async function startPage(Engine) {
  const loading = document.getElementById('loading');
  const seed = seedFromPage();
  let engine;
  try {
    engine = await Engine.start({ seed, width: innerWidth, height: innerHeight });
  } catch (e) {
    loading.textContent = 'The simulation could not start: ' + String(e?.message ?? e) +
        '. Reload the page; if it fails again, the page\'s files may be missing or not served (make web builds them, make web-serve serves them).';
    loading.classList.add('failed');
    console.error(e);
    return;
  }
  loading.remove();
  const messages = document.createElement('div');
  messages.id = 'messages';
  document.body.appendChild(messages);
  window.swarmEngine = engine;  // for the browser's console and the page's tests

  const display = document.getElementById('display');
  const overlay = document.getElementById('overlay');
  display.tabIndex = 0;
  display.setAttribute('role', 'application');
  display.setAttribute('aria-label', 'The world: the agents moving under the chosen rule. With the focus here the arrow ' +
    'keys steer agent 0; the right button, a long press or the Menu button opens the menu.');
  overlay.setAttribute('aria-hidden', 'true');
  const g = display.getContext('2d');
  const sound = new Sound();
  const recorder = new Recorder(display);
  let running = false, step = 0, title = 'Swarm Simulator', obstacles = [], exited = false;

  // Whether the world changed since the session was last saved or opened, as last
  // asked: leaving the page must answer at once, and the core's answer hashes the
  // whole session, so it is asked again shortly after each command, not per frame.
  let unsaved = false, unsavedTimer = null;
  const recheckUnsaved = () => {
    clearTimeout(unsavedTimer);
    unsavedTimer = setTimeout(async () => { if (!exited) unsaved = await engine.changedSinceSave(); }, 400);
  };

  // While a link is replayed, what is given on the page is not kept for later: it would
  // act on a world about to be replaced.
  let replaying = false;
  const send = (name, input = {}) => {
    if (exited || replaying) return undefined;
    recheckUnsaved();
    // Reset counts from 0 again: the box says so at once, not only with the next picture's count.
    if (name === 'ButtonReset' || name === 'Reset1') panel.apply({ EditIterations: { value: '0' } });
    return engine.do(name, input);
  };

  // --- the commands the page answers itself: files, pictures, the colour, exit ---
  const savePopulation = async () => download(new Blob([await engine.savePopulation()], { type: 'text/plain' }), stampedName('agents', 'txt'));
  const saveSession = async () => {
    download(new Blob([await engine.saveSession()], { type: 'application/json' }), stampedName('session', 'json'));
    recheckUnsaved();
  };
  const saveReplay = async () => download(new Blob([await engine.replayScript()], { type: 'text/x-shellscript' }), stampedName('replay', 'sh'));
  const savePicture = () => display.toBlob((b) => download(b, stampedName('swarm', 'png')), 'image/png');
  const openPopulation = async () => {
    const picked = await pickFile('.txt,text/plain');
    // A cancelled dialog goes to the core as the desktop's does: it still makes its step.
    if (!picked) return send('ButtonOpenPopulation', {});
    const error = await engine.openPopulation(picked.bytes, { name: picked.name });
    recheckUnsaved();
    if (error) showMessage({ kind: 'error', text: error });
  };
  const openSession = async () => {
    const picked = await pickFile('.json,application/json');
    if (!picked) return;
    const error = await engine.openSession(picked.bytes, { name: picked.name });
    recheckUnsaved();
    if (error) showMessage({ kind: 'error', text: error });
  };
  const selectColour = () => {
    const input = document.createElement('input');
    input.type = 'color';
    input.style.cssText = 'position:fixed;left:50%;top:50%;opacity:0';
    document.body.appendChild(input);
    input.addEventListener('change', () => {
      const rgb = parseInt(input.value.slice(1), 16);
      // The core keeps colours as 0x00BBGGRR.
      const bgr = ((rgb & 255) << 16) | (rgb & 0xff00) | (rgb >> 16);
      send('ButtonSelectColor', { value: String(bgr) });
      input.remove();
    });
    input.addEventListener('cancel', () => input.remove());
    input.click();
  };
  const record = async () => {
    if (recorder.recording) {
      const blob = await recorder.stop();
      title = title.replace(' - Recording', '');
      showTitle();
      if (blob) download(blob, stampedName('swarm', 'webm'));
      return;
    }
    const why = recorder.start();
    if (why) return showMessage({ kind: 'error', text: why });
    title += ' - Recording';
    showTitle();
  };
  // Exit asks first, as the window does, while a run goes on or when the world has
  // changed since the session was last saved or opened: Save Session..., Discard or Cancel.
  const exit = async () => {
    if (exited) return;
    const question = running ? 'A run is going on; what it has done since the last save would be lost.'
      : await engine.changedSinceSave() ? 'The world has changed since the session was last saved or opened.' : '';
    if (question) {
      const answer = await askToQuit(question);
      if (answer === 'cancel') return;
      // A save that fails leaves the page as it is (its message says why).
      if (answer === 'save') await saveSession();
    }
    send('Panel1', {});
    ended();
  };
  // Exit, from the panel's X, the pop-up or Ctrl+Q: the core closes; a page cannot close its own tab.
  function ended() {
    if (exited) return;
    exited = true;
    sound.allOff();
    if (recorder.recording) record();
    showMessage({ kind: 'info', text: 'The simulation has ended. Close this tab, or reload the page to start again.' });
  }
  const copyLink = async () => {
    const fragment = await engine.runLink();
    history.replaceState(null, '', '#' + String(fragment).replace(/^#/, ''));
    try {
      await navigator.clipboard.writeText(location.href);
      showMessage({ kind: 'info', text: 'The link to this run is on the clipboard and in the address bar.' });
    } catch {
      showMessage({ kind: 'info', text: 'The link to this run is in the address bar (the browser did not allow the clipboard).' });
    }
  };
  const pageCommands = {
    ButtonSavePopulation: savePopulation, ButtonOpenPopulation: openPopulation, ButtonSaveImage: savePicture,
    ButtonSelectColor: selectColour, SaveSession1: saveSession, OpenSession1: openSession, SaveReplay1: saveReplay,
    Panel1: exit,
  };
  const run = (name, input = {}) => {
    const own = pageCommands[name];
    if (replaying) return;
    if (own) {
      Promise.resolve(own()).catch(
          (e) => showMessage({kind: 'error', text: 'That could not be done: ' + String(e?.message ?? e)}));
      return;
    }
    send(name, input);
  };

  // --- the panel, the windows, the pop-up ---
  const panel = new Panel(engine.form, document.body, { send, pageCommand: (name) => (pageCommands[name] ? (run(name), true) : false) });
  const measures = new MeasuresWindow(document.body, engine, download);
  const help = new HelpWindow(document.body, engine.help);
  const about = () => showMessage({ kind: 'info', text: `Swarm Simulator, in the browser\nSeed ${engine.seed ?? seed}\nThe same core as the desktop program, compiled to WebAssembly.` });
  const popup = new Popup(document.body, (item) => (item.command ? run(item.command) : item.action?.()));
  const midiItems = () => {
    const items = [{ label: 'Built-in instrument', checked: !sound.output, action: () => sound.choose(null) }];
    if (sound.midi) for (const o of sound.midi.outputs.values()) items.push({ label: o.name, checked: sound.output === o, action: () => sound.choose(o) });
    else items.push({ label: 'Look for MIDI outputs...', action: async () => {
      const outs = await sound.midiOutputs();
      showMessage({ kind: 'info', text: outs.length ? `MIDI outputs: ${outs.map((o) => o.name).join(', ')}. Choose one in Sound Output.` : 'The browser offers no MIDI output (or did not allow it).' });
    } });
    return items;
  };
  const showPopup = (x, y) => popup.show(x, y, popupItems(engine.commands, {
    measures: () => measures.show(), savePicture, record, recording: () => recorder.recording, copyLink,
    help: () => help.show(), about, midi: midiItems(),
  }, `Seed ${engine.seed ?? seed}`));
  const menuButton = document.createElement('button');
  menuButton.id = 'menu-button';
  menuButton.type = 'button';
  menuButton.textContent = '\u2630 Menu';
  menuButton.setAttribute('aria-haspopup', 'menu');
  menuButton.addEventListener('click', () => {
    if (exited) return;
    const at = menuButton.getBoundingClientRect();
    showPopup(at.right, at.bottom + 2);
    popup.focusFirst();
  });
  document.body.insertBefore(menuButton, document.body.firstChild);
  // The first visit says where to begin, until the first key or click.
  let firstVisit = false;
  try { firstVisit = localStorage.getItem('swarm.firstHintSeen') !== '1'; } catch { /* storage refused */ }
  if (firstVisit) {
    const hint = document.createElement('div');
    hint.id = 'first-hint';
    hint.className = 'hint';
    hint.setAttribute('role', 'status');
    hint.textContent = 'F1 for help, Space to run, right-click (or long-press) the world or \u2630 Menu for the menu.';
    document.body.appendChild(hint);
    const gone = () => {
      hint.remove();
      try { localStorage.setItem('swarm.firstHintSeen', '1'); } catch { /* storage refused */ }
      document.removeEventListener('keydown', gone, true);
      document.removeEventListener('pointerdown', gone, true);
    };
    document.addEventListener('keydown', gone, true);
    document.addEventListener('pointerdown', gone, true);
  }
  document.addEventListener('contextmenu', (e) => {
    // A text box keeps the browser's own menu for copy and paste.
    if (isTyping(e.target) || e.target.closest('.window, .message')) return;
    e.preventDefault();
    if (!exited) showPopup(e.clientX, e.clientY);
  });

  // --- the picture ---
  // The world fills the window as the desktop's fills the screen: drawn at its own size and
  // shown scaled to the window, larger or smaller, whole; the pointer is read back in the world's pixels.
  const fitDisplay = () => {
    if (!display.width || !display.height) return;
    const w = document.documentElement.clientWidth || innerWidth, h = document.documentElement.clientHeight || innerHeight;
    const scale = Math.min(w / display.width, h / display.height);
    for (const c of [display, overlay]) {
      c.style.width = Math.round(display.width * scale) + 'px';
      c.style.height = Math.round(display.height * scale) + 'px';
    }
  };
  window.addEventListener('resize', fitDisplay);
  const worldPoint = (e) => {
    const sx = display.clientWidth ? display.width / display.clientWidth : 1;
    const sy = display.clientHeight ? display.height / display.clientHeight : 1;
    return { x: Math.round(e.offsetX * sx), y: Math.round(e.offsetY * sy) };
  };
  let frame = null, drawn = 0, queued = false, scratch = null;
  const draw = () => {
    queued = false;
    if (!frame) return;
    const f = frame;
    const { width, height, pixels } = f;
    frame = null;
    if (display.width !== width || display.height !== height) {
      display.width = overlay.width = width;
      display.height = overlay.height = height;
      fitDisplay();
    }
    let image;
    try {
      image = new ImageData(pixels, width, height);
    } catch {
      // Pixels in shared memory are copied out first.
      if (!scratch || scratch.length !== pixels.length) scratch = new Uint8ClampedArray(pixels.length);
      scratch.set(pixels);
      image = new ImageData(scratch, width, height);
    }
    g.putImageData(image, 0, 0);
    // Painted: the engine may use the frame's buffer again.
    f.release?.(true);
    drawn += 1;
    drawOverlay();
  };
  engine.onFrame((f) => {
    // A frame that came in before the last one was painted is passed over.
    frame?.release?.(false);
    frame = f;
    if (!queued) { queued = true; requestAnimationFrame(draw); }
  });
  // The obstacles stand above the agents and are never part of the bitmap; nor are the
  // two white lines of the measure radius, drawn over each step's picture. The overlay
  // is painted again only when what it shows changed, and hidden while it shows nothing,
  // so that a frame costs the browser one picture, not two.
  let measureRadius = 0, radiusSetAt = 0, overlayShows = null;
  const drawOverlay = () => {
    const lines = measureRadius !== 0 && step > radiusSetAt;
    const shows = JSON.stringify([overlay.width, overlay.height, lines && measureRadius, obstacles]);
    if (shows === overlayShows) return;
    overlayShows = shows;
    overlay.hidden = !lines && !obstacles.some((b) => b.visible !== false);
    const o = overlay.getContext('2d');
    o.clearRect(0, 0, overlay.width, overlay.height);
    if (overlay.hidden) return;
    if (lines) {
      const mid = Math.floor(overlay.height / 2);
      o.fillStyle = '#fff';
      for (const y of [mid + measureRadius, mid - measureRadius]) o.fillRect(0, y, overlay.width + 1, 1);
    }
    for (const b of obstacles) {
      if (b.visible === false) continue;
      o.fillStyle = '#808080';
      o.strokeStyle = '#000';
      o.fillRect(b.left, b.top, b.width, b.height);
      o.strokeRect(b.left + 0.5, b.top + 0.5, b.width - 1, b.height - 1);
    }
  };

  // --- state, title and the rate counter ---
  const status = document.getElementById('title');
  const rate = document.getElementById('rate');
  const showTitle = () => {
    document.title = title;
    status.textContent = `${title}   step ${step}   ${running ? 'running' : 'stopped'}`;
  };
  let engineRates = null;
  engine.onState((s) => {
    if (s.controls) panel.apply(s.controls);
    if (typeof s.running === 'boolean') {
      if (running && !s.running) recheckUnsaved();
      running = s.running;
    }
    if (Number.isFinite(s.step)) step = s.step;
    if (s.title) title = s.title + (recorder.recording ? ' - Recording' : '');
    if (Number.isFinite(s.stepsPerSecond)) engineRates = s;
    if (Array.isArray(s.obstacles)) obstacles = s.obstacles;
    const radius = s.controls?.TrackBarMeasureRadius?.value;
    if (radius !== undefined && Number(radius) !== measureRadius) {
      measureRadius = Number(radius) || 0;
      radiusSetAt = step;
    }
    if (s.closed) ended();
    showTitle();
    drawOverlay();
  });
  let lastAt = performance.now(), lastStep = step, lastDrawn = 0;
  setInterval(() => {
    const now = performance.now(), secs = (now - lastAt) / 1000;
    // The page's own count: steps the core reported, pictures the page drew.
    const sps = step >= lastStep ? (step - lastStep) / secs : (engineRates?.stepsPerSecond ?? 0);
    const fps = (drawn - lastDrawn) / secs;
    lastAt = now; lastStep = step; lastDrawn = drawn;
    rate.dataset.stepsPerSecond = sps.toFixed(1);
    rate.dataset.framesPerSecond = fps.toFixed(1);
    rate.textContent = `${sps.toFixed(0)} steps/s, ${fps.toFixed(0)} frames/s`;
  }, 1000);

  // --- the display's gestures and the cursor ---
  display.addEventListener('mousedown', (e) => {
    sound.unlock();
    // The wheel's press is a gesture here, not the browser's scrolling.
    if (e.button === 1) e.preventDefault();
    send('Gesture', { code: mouseStateCode(e), ...worldPoint(e) });
  });
  // A long press of a finger or pen opens the menu, as the right button does.
  let press = null;
  display.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse') return;
    clearTimeout(press?.timer);
    press = { x: e.clientX, y: e.clientY, timer: setTimeout(() => { press = null; if (!exited) showPopup(e.clientX, e.clientY); }, 550) };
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
    requestAnimationFrame(() => { cursorQueued = false; if (cursor) send('Cursor', cursor); cursor = null; });
  });
  display.addEventListener('auxclick', (e) => e.preventDefault());

  // --- keys ---
  const shortcuts = engine.commands.filter((c) => c.shortcut).map((c) => ({ name: c.name, sc: parseShortcut(c.shortcut) }));
  document.addEventListener('pointerdown', () => sound.unlock(), true);
  document.addEventListener('keydown', (e) => {
    sound.unlock();
    if (e.defaultPrevented || popup.open || e.target.closest?.('.window, .message')) return;
    const arrow = arrowKey(e);
    // A focused control keeps its keys: the arrows move within a radio group or slider, Space presses a button.
    const owned = ownsKeys(e.target);
    if (arrow) {
      if (owned) return;
      // With the world (or nothing) focused the arrows steer agent 0 and go no further.
      e.preventDefault();
      send('Key', { key: arrow });
      return;
    }
    if (e.key === 'F1') {
      e.preventDefault();
      help.show();
      return;
    }
    for (const { name, sc } of shortcuts) {
      if (!matchesShortcut(sc, e)) continue;
      // Letters and Space typed into a text box are the box's; Space on a button presses it.
      if (!sc.ctrl && !sc.alt && (isTyping(e.target) || owned)) return;
      e.preventDefault();
      run(name);
      return;
    }
  });
  window.addEventListener('beforeunload', (e) => {
    if ((running || unsaved) && !exited) { e.preventDefault(); e.returnValue = ''; }
  });

  // --- sound ---
  engine.onNotes((notes) => sound.play(notes));
  setInterval(() => {
    const on = panel.value('RadioGroupSound') === '1';
    panel.showNoSound(on ? sound.problem() : '');
  }, 500);

  engine.onMessage((m) => showMessage(m));
  showTitle();

  // --- a link that carries a run ---
  // The fragment is taken out of the address once read, so a reload during the replay,
  // or after a link that failed or was cancelled, starts afresh; a link that replayed is
  // put back, so the address is again the link of what is shown.
  const openRunLink = async (fragment) => {
    history.replaceState(null, '', location.pathname + location.search);
    replaying = true;
    const box = document.createElement('div');
    box.className = 'message info';
    box.id = 'replay-progress';
    box.setAttribute('role', 'status');
    const text = document.createElement('div');
    text.className = 'message-text';
    text.textContent = 'Opening the link...';
    const cancel = document.createElement('button');
    cancel.textContent = 'Cancel';
    cancel.onclick = () => {
      cancel.disabled = true;
      text.textContent = 'Cancelling...';
      engine.cancelLink();
    };
    box.append(text, cancel);
    messages.appendChild(box);
    const progress = (p) => {
      if (!p.done && p.of > 0 && !cancel.disabled) text.textContent = `replaying: step ${p.step} of ${p.of}`;
    };
    const stopListening = engine.onReplaying(progress);
    let result;
    try {
      result = await engine.openLink(fragment);
    } catch (e) {
      result = {
        ok: false,
        message: 'This link could not be opened: ' + String(e?.message ?? e) + '. The world is as it was.'
      };
    }
    stopListening();
    box.remove();
    replaying = false;
    if (result?.ok) history.replaceState(null, '', '#' + fragment.replace(/^#/, ''));
    showMessage(
        {kind: result?.ok ? 'info' : 'error', text: result?.message || 'This link could not be opened.'});
  };
  // Any fragment is taken for a link: one that holds no run says so.
  const linked = () => (location.hash.length > 1 ? location.hash : '');
  window.addEventListener('hashchange', () => {
    if (linked() && !replaying) openRunLink(linked());
  });
  if (linked()) await openRunLink(linked());
}

// The panel, the Measures and Help windows, the pop-up menu with its Menu button, the
// right button's menu and the first visit's hint.
import { showMessage } from './dialogs.js';
import { HelpWindow } from './help.js';
import { isTyping } from './input.js';
import { popupItems, Popup } from './menu.js';
import { Panel } from './panel.js';
import { MeasuresWindow } from './plot.js';
import { download } from './files.js';

// page.panel, page.help, page.popup and page.showPopup; the Menu button and the hint in place.
export function setUpMenus(page) {
  const { engine, seed } = page;
  page.panel = new Panel(engine.form, document.body,
      { send: page.send, pageCommand: (name) => (page.pageCommands[name] ? (page.run(name), true) : false) });
  const measures = new MeasuresWindow(document.body, engine, download);
  page.help = new HelpWindow(document.body, engine.help);
  const about = () => showMessage({ kind: 'info', text: `Swarm Simulator, in the browser\nSeed ${engine.seed ?? seed}\nThe same core as the desktop program, compiled to WebAssembly.` });
  page.popup = new Popup(document.body, (item) => (item.command ? page.run(item.command) : item.action?.()));
  page.showPopup = (x, y) => page.popup.show(x, y, popupItems(engine.commands, {
    measures: () => measures.show(), savePicture: page.savePicture, record: page.record,
    recording: () => page.recorder.recording, copyLink: page.copyLink, help: () => page.help.show(), about,
    midi: midiItems(page.sound),
  }, `Seed ${engine.seed ?? seed}`));
  addMenuButton(page);
  showFirstHint();
  document.addEventListener('contextmenu', (e) => {
    // A text box keeps the browser's own menu for copy and paste.
    if (isTyping(e.target) || e.target.closest('.window, .message')) return;
    e.preventDefault();
    if (!page.exited) page.showPopup(e.clientX, e.clientY);
  });
}

// The Sound Output submenu: the built-in instrument and the MIDI outputs.
function midiItems(sound) {
  const items = [{ label: 'Built-in instrument', checked: !sound.output, action: () => sound.choose(null) }];
  if (sound.midi) for (const o of sound.midi.outputs.values()) items.push({ label: o.name, checked: sound.output === o, action: () => sound.choose(o) });
  else items.push({ label: 'Look for MIDI outputs...', action: async () => {
    const outs = await sound.midiOutputs();
    showMessage({ kind: 'info', text: outs.length ? `MIDI outputs: ${outs.map((o) => o.name).join(', ')}. Choose one in Sound Output.` : 'The browser offers no MIDI output (or did not allow it).' });
  } });
  return items;
}

function addMenuButton(page) {
  const menuButton = document.createElement('button');
  menuButton.id = 'menu-button';
  menuButton.type = 'button';
  menuButton.textContent = '\u2630 Menu';
  menuButton.setAttribute('aria-haspopup', 'menu');
  menuButton.addEventListener('click', () => {
    if (page.exited) return;
    const at = menuButton.getBoundingClientRect();
    page.showPopup(at.right, at.bottom + 2);
    page.popup.focusFirst();
  });
  document.body.insertBefore(menuButton, document.body.firstChild);
}

// The first visit says where to begin, until the first key or click.
function showFirstHint() {
  let firstVisit = false;
  try { firstVisit = localStorage.getItem('swarm.firstHintSeen') !== '1'; } catch { /* storage refused */ }
  if (!firstVisit) return;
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

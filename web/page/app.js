// The page: the world's picture filling the window, the floating panel, the
// pop-up menu, the gestures and keys, the Measures and Help windows, sound and
// files, all over one engine (the core in a worker). Every change to the world
// goes through engine.do, the core's command table, so the journal records it.
// What the parts share is one object, the page: the engine, the elements, the state
// the core last reported and the functions each part offers the others.
import { setUpCommands } from './commands.js';
import { showMessage } from './dialogs.js';
import { Recorder } from './files.js';
import { setUpKeys, setUpPointer } from './input.js';
import { setUpMenus } from './page-menus.js';
import { setUpPicture } from './picture.js';
import { setUpRunLinks } from './run-links.js';
import { Sound } from './sound.js';
import { setUpStatus } from './status.js';

function seedFromPage() {
  const asked = new URLSearchParams(location.search).get('seed');
  if (asked !== null && /^\d+$/.test(asked) && Number(asked) <= 0xffffffff) return Number(asked);
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

export async function startPage(Engine) {
  const seed = seedFromPage();
  const engine = await startEngine(Engine, seed);
  if (!engine) return;
  const page = pageOf(engine, seed);
  setUpCommands(page);
  setUpMenus(page);
  setUpPicture(page);
  setUpStatus(page);
  setUpPointer(page);
  setUpKeys(page);
  setUpSound(page);
  engine.onMessage((m) => { if (!page.panel.refused(m)) showMessage(m); });
  page.showTitle();
  await setUpRunLinks(page);
}

// The engine started, the loading note gone; null, with the note saying why, when it could not start.
async function startEngine(Engine, seed) {
  const loading = document.getElementById('loading');
  try {
    const engine = await Engine.start({ seed, width: innerWidth, height: innerHeight });
    loading.remove();
    return engine;
  } catch (e) {
    loading.textContent = 'The simulation could not start: ' + String(e?.message ?? e) +
        '. Reload the page; if it fails again, the page\'s files may be missing or not served (make web builds them, make web-serve serves them).';
    loading.classList.add('failed');
    console.error(e);
    return null;
  }
}

// The page's shared object, with the elements made ready and the state before the core's first report.
function pageOf(engine, seed) {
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
  return {
    engine, seed, messages, display, overlay, g: display.getContext('2d'), sound: new Sound(),
    recorder: new Recorder(display),
    running: false, step: 0, title: 'Swarm Simulator', obstacles: [], exited: false,
    // As last asked of the core (commands.js), for leaving the page, which must answer at once.
    unsaved: false, unsavedTimer: null,
    // While a link is replayed (run-links.js), what is given on the page is dropped.
    replaying: false,
    measureRadius: 0, radiusSetAt: 0, drawn: 0,
  };
}

function setUpSound(page) {
  page.engine.onNotes((notes) => page.sound.play(notes));
  setInterval(() => {
    const on = page.panel.value('RadioGroupSound') === '1';
    page.panel.showNoSound(on ? page.sound.problem() : '');
  }, 500);
}

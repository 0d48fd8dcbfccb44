// The page's door to the core (send: every change to the world goes through engine.do,
// the core's command table, so the journal records it) and the commands the page answers
// itself: files, pictures, the colour, recording, the link and exit.
import { askToQuit, showMessage } from './dialogs.js';
import { download, pickFile, stampedName } from './files.js';

// page.send, page.run and the page's own commands (page.pageCommands and the ones the
// menus call: savePicture, record, copyLink; ended for the core's closing).
export function setUpCommands(page) {
  setUpSend(page);
  const files = fileCommands(page);
  page.savePicture = files.savePicture;
  page.record = () => record(page);
  page.ended = () => ended(page);
  page.copyLink = () => copyLink(page);
  page.pageCommands = {
    ButtonSavePopulation: files.savePopulation, ButtonOpenPopulation: files.openPopulation,
    ButtonSaveImage: files.savePicture, ButtonSelectColor: () => selectColour(page), SaveSession1: files.saveSession,
    OpenSession1: files.openSession, SaveReplay1: files.saveReplay, Panel1: () => exit(page, files.saveSession),
  };
  page.run = (name, input = {}) => {
    const own = page.pageCommands[name];
    if (page.replaying) return;
    if (own) {
      Promise.resolve(own()).catch(
          (e) => showMessage({kind: 'error', text: 'That could not be done: ' + String(e?.message ?? e)}));
      return;
    }
    page.send(name, input);
  };
}

function setUpSend(page) {
  // Whether the world changed since the session was last saved or opened, as last
  // asked: leaving the page must answer at once, and the core's answer hashes the
  // whole session, so it is asked again shortly after each command, not per frame.
  page.recheckUnsaved = () => {
    clearTimeout(page.unsavedTimer);
    page.unsavedTimer = setTimeout(async () => { if (!page.exited) page.unsaved = await page.engine.changedSinceSave(); }, 400);
  };
  // While a link is replayed, what is given on the page is not kept for later: it would
  // act on a world about to be replaced.
  page.send = (name, input = {}) => {
    if (page.exited || page.replaying) return undefined;
    page.recheckUnsaved();
    // Reset counts from 0 again: the box says so at once, not only with the next picture's count.
    if (name === 'ButtonReset' || name === 'Reset1') page.panel.apply({ EditIterations: { value: '0' } });
    return page.engine.do(name, input);
  };
}

// Saving and opening files, and the picture.
function fileCommands(page) {
  const { engine, display } = page;
  const savePopulation = async () => download(new Blob([await engine.savePopulation()], { type: 'text/plain' }), stampedName('agents', 'txt'));
  const saveSession = async () => {
    download(new Blob([await engine.saveSession()], { type: 'application/json' }), stampedName('session', 'json'));
    page.recheckUnsaved();
  };
  const saveReplay = async () => download(new Blob([await engine.replayScript()], { type: 'text/x-shellscript' }), stampedName('replay', 'sh'));
  const savePicture = () => display.toBlob((b) => download(b, stampedName('swarm', 'png')), 'image/png');
  const openPopulation = async () => {
    const picked = await pickFile('.txt,text/plain');
    // A cancelled dialog goes to the core as the desktop's does: it still makes its step.
    if (!picked) return page.send('ButtonOpenPopulation', {});
    const error = await engine.openPopulation(picked.bytes, { name: picked.name });
    page.recheckUnsaved();
    if (error) showMessage({ kind: 'error', text: error });
  };
  const openSession = async () => {
    const picked = await pickFile('.json,application/json');
    if (!picked) return;
    const error = await engine.openSession(picked.bytes, { name: picked.name });
    page.recheckUnsaved();
    if (error) showMessage({ kind: 'error', text: error });
  };
  return { savePopulation, saveSession, saveReplay, savePicture, openPopulation, openSession };
}

function selectColour(page) {
  const input = document.createElement('input');
  input.type = 'color';
  input.style.cssText = 'position:fixed;left:50%;top:50%;opacity:0';
  document.body.appendChild(input);
  input.addEventListener('change', () => {
    const rgb = parseInt(input.value.slice(1), 16);
    // The core keeps colours as 0x00BBGGRR.
    const bgr = ((rgb & 255) << 16) | (rgb & 0xff00) | (rgb >> 16);
    page.send('ButtonSelectColor', { value: String(bgr) });
    input.remove();
  });
  input.addEventListener('cancel', () => input.remove());
  input.click();
}

async function record(page) {
  const { recorder } = page;
  if (recorder.recording) {
    const blob = await recorder.stop();
    page.title = page.title.replace(' - Recording', '');
    page.showTitle();
    if (blob) download(blob, stampedName('swarm', 'webm'));
    return;
  }
  const why = recorder.start();
  if (why) return showMessage({ kind: 'error', text: why });
  page.title += ' - Recording';
  page.showTitle();
}

// Exit asks first, as the window does, while a run goes on or when the world has
// changed since the session was last saved or opened: Save Session..., Discard or Cancel.
async function exit(page, saveSession) {
  if (page.exited) return;
  const question = page.running ? 'A run is going on; what it has done since the last save would be lost.'
    : await page.engine.changedSinceSave() ? 'The world has changed since the session was last saved or opened.' : '';
  if (question) {
    const answer = await askToQuit(question);
    if (answer === 'cancel') return;
    // A save that fails leaves the page as it is (its message says why).
    if (answer === 'save') await saveSession();
  }
  page.send('Panel1', {});
  ended(page);
}

// Exit, from the panel's X, the pop-up or Ctrl+Q: the core closes; a page cannot close its own tab.
function ended(page) {
  if (page.exited) return;
  page.exited = true;
  page.sound.allOff();
  if (page.recorder.recording) record(page);
  showMessage({ kind: 'info', text: 'The simulation has ended. Close this tab, or reload the page to start again.' });
}

async function copyLink(page) {
  const fragment = await page.engine.runLink();
  history.replaceState(null, '', '#' + String(fragment).replace(/^#/, ''));
  try {
    await navigator.clipboard.writeText(location.href);
    showMessage({ kind: 'info', text: 'The link to this run is on the clipboard and in the address bar.' });
  } catch {
    showMessage({ kind: 'info', text: 'The link to this run is in the address bar (the browser did not allow the clipboard).' });
  }
}

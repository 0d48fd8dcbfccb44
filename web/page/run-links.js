// A link that carries a run: opened when the page starts with one and whenever the
// address's fragment changes, with its progress and a Cancel button meanwhile.
import { showMessage } from './dialogs.js';

// Opens the page's link, if it has one; resolves once that link is replayed or refused.
export async function setUpRunLinks(page) {
  // Any fragment is taken for a link: one that holds no run says so.
  const linked = () => (location.hash.length > 1 ? location.hash : '');
  window.addEventListener('hashchange', () => {
    if (linked() && !page.replaying) openRunLink(page, linked());
  });
  if (linked()) await openRunLink(page, linked());
}

// The fragment is taken out of the address once read, so a reload during the replay,
// or after a link that failed or was cancelled, starts afresh; a link that replayed is
// put back, so the address is again the link of what is shown.
async function openRunLink(page, fragment) {
  const { engine } = page;
  history.replaceState(null, '', location.pathname + location.search);
  page.replaying = true;
  const progress = progressBox(page);
  const stopListening = engine.onReplaying(progress.show);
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
  progress.box.remove();
  page.replaying = false;
  if (result?.ok) history.replaceState(null, '', '#' + fragment.replace(/^#/, ''));
  showMessage(
      {kind: result?.ok ? 'info' : 'error', text: result?.message || 'This link could not be opened.'});
}

// The replay's progress, in a message with its Cancel button: { box, show(progress) }.
function progressBox(page) {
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
    page.engine.cancelLink();
  };
  box.append(text, cancel);
  page.messages.appendChild(box);
  const show = (p) => {
    if (!p.done && p.of > 0 && !cancel.disabled) text.textContent = `replaying: step ${p.step} of ${p.of}`;
  };
  return { box, show };
}

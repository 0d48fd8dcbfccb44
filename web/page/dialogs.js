// The page's own message boxes: a message with its OK button, and the question before
// quitting with unsaved changes.

let shown = 0;  // message boxes shown so far: each text's id is its own

// A message box: the text and an OK button; resolves once closed.
export function showMessage({ kind = 'info', text = '' }) {
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.className = 'message ' + kind;
    box.setAttribute('role', kind === 'error' ? 'alertdialog' : 'dialog');
    const p = document.createElement('div');
    p.className = 'message-text';
    p.textContent = text;
    // A screen reader names the box by its text.
    p.id = 'message-text-' + ++shown;
    box.setAttribute('aria-labelledby', p.id);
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
export function askToQuit(question) {
  return new Promise((resolve) => {
    const box = document.createElement('div');
    box.className = 'message question';
    box.id = 'quit-question';
    box.setAttribute('role', 'dialog');
    const p = document.createElement('div');
    p.className = 'message-text';
    p.textContent = question + '\nSave the session before quitting?';
    p.id = 'quit-question-text';
    box.setAttribute('aria-labelledby', p.id);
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

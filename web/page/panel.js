// The floating control panel, built from the core's form table: every group and
// control at its designed place, captions, ranges, items, values and tooltips.
// A change made here goes to the core as one command; the core's state comes back
// through apply() and is shown without sending anything back.
import { captionText, cssColour, flattenForm, hasGeometry, inheritedColour, panelRow, radioItemRect } from './form.js';

const GRIP = 48;  // pixels of the panel a drag or a small window always leaves on the page
const BAR = 15;   // room a scroll bar takes

// The page's own size: on a phone a box wider than the page would have the browser zoom
// out (innerWidth grows with it); the layout's width stays the screen's.
const pageWidth = () => document.documentElement.clientWidth || innerWidth;
const pageHeight = () => document.documentElement.clientHeight || innerHeight;

function el(tag, cls, parent) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (parent) parent.appendChild(e);
  return e;
}

function place(e, r) {
  if (r.left === null) return;
  Object.assign(e.style, { left: r.left + 'px', top: r.top + 'px', width: r.width + 'px', height: r.height + 'px' });
}

export class Panel {
  // send(name, input): one command; buttons(name): true when the page handles that button itself.
  constructor(form, host, { send, pageCommand }) {
    this.rows = flattenForm(form);
    this.byName = new Map(this.rows.map((r) => [r.name, r]));
    this.designed = hasGeometry(this.rows);
    this.send = send;
    this.pageCommand = pageCommand;
    this.views = new Map();   // name -> { row, el, show(state) }
    this.busy = new Set();    // controls the person is changing now: the core's echo waits
    const root = panelRow(this.rows) ?? { name: 'panel', kind: 'group', parent: '', caption: '', left: 24, top: 32,
      width: null, height: null, colour: 0xff8000, visible: true };
    this.root = root;
    this.box = el('div', 'panel-box', host);
    // The box is the panel control as the core names it (shown, hidden, placed); #panel its content.
    this.box.id = root.name !== 'panel' ? root.name : 'panel-box';
    this.panel = el('div', 'panel' + (this.designed ? ' designed' : ' flowing'), this.box);
    this.panel.id = 'panel';
    this.panel.style.background = cssColour(root.colour >= 0 ? root.colour : 0xff8000);
    const title = el('div', 'panel-title', this.panel);
    title.textContent = captionText(root.caption);
    if (this.designed && root.width) {
      this.panel.style.width = root.width + 'px';
      this.panel.style.height = root.height + 'px';
    }
    this.views.set(root.name, { row: root, el: this.panel, show: (s) => this.showRoot(s) });
    const containers = new Map([[root.name, this.panel]]);
    for (const r of this.rows) {
      if (r === root || r.kind === 'timer') continue;
      const parent = containers.get(r.parent) ?? this.panel;
      const view = this.build(r, parent);
      if (!view) continue;
      view.el.id = r.name;
      if (r.hint) view.el.title = r.hint;
      if (r.bold) view.el.style.fontWeight = 'bold';
      if (!r.visible) view.el.style.display = 'none';
      if (r.kind === 'group' || r.kind === 'radio') containers.set(r.name, view.body ?? view.el);
      this.views.set(r.name, view);
    }
    // Tab follows the panel as it is read, row by row from the top left (Run first), not the
    // order the boxes were built in (groups first).
    if (this.designed) {
      const at = (k) => this.byName.get(k.id);
      for (const box of containers.values()) {
        const kids = [...box.children].filter((k) => at(k)?.top !== null && at(k)?.top !== undefined);
        kids.sort((a, b) => at(a).top - at(b).top || at(a).left - at(b).left);
        for (const k of kids) box.appendChild(k);
      }
    }
    this.visible = root.visible !== false;
    this.left = root.left ?? 24;
    this.top = root.top ?? 32;
    this.noSound = null;
    this.refusals = new Map();  // box name -> the core's reason for refusing what was typed
    // On a narrow screen the panel is a sheet along the bottom, folded and unfolded by its handle.
    this.narrow = window.matchMedia?.('(max-width: 760px)') ?? { matches: false, addEventListener() {} };
    this.handle = el('button', 'sheet-handle', this.box);
    this.handle.type = 'button';
    this.handle.id = 'sheet-handle';
    this.handle.addEventListener('click', () => this.fold(!this.folded));
    this.box.insertBefore(this.handle, this.panel);
    this.fold(false);
    this.box.setAttribute('role', 'region');
    this.box.setAttribute('aria-label', 'Controls');
    this.fitToWindow(true);
    this.dragging();
    window.addEventListener('resize', () => this.fitToWindow(false));
    this.narrow.addEventListener('change', () => this.layoutBox());
  }

  fold(folded) {
    this.folded = folded;
    this.box.classList.toggle('folded', folded);
    this.handle.textContent = folded ? '\u25b4 Controls' : '\u25be Controls';
    this.handle.setAttribute('aria-expanded', String(!folded));
  }

  // While the panel is hidden, and until it has once been brought back, how to bring it back.
  showHiddenHint() {
    let learnt = false;
    try { learnt = localStorage.getItem('swarm.panelShownAgain') === '1'; } catch { /* storage refused */ }
    if (!this.visible && !learnt) {
      if (!this.hint) {
        this.hint = el('div', 'hint', document.body);
        this.hint.id = 'panel-hidden-hint';
        this.hint.setAttribute('role', 'status');
        this.hint.textContent = 'The controls are hidden: wheel-click or long-press the world, or choose Menu \u25b8 Controls \u25b8 Visible, to show them.';
      }
      this.hint.style.display = '';
    } else if (this.hint && this.hint.style.display !== 'none') {
      this.hint.style.display = 'none';
      if (this.visible) try { localStorage.setItem('swarm.panelShownAgain', '1'); } catch { /* storage refused */ }
    }
  }

  colourOf(r) {
    return cssColour(inheritedColour(this.byName, r, this.root.colour >= 0 ? this.root.colour : 0xff8000));
  }

  build(r, parent) {
    switch (r.kind) {
      case 'group': return this.group(r, parent);
      case 'radio': return this.radio(r, parent);
      case 'trackbar': return this.trackbar(r, parent);
      case 'edit': return this.edit(r, parent);
      case 'button': return this.button(r, parent);
      case 'panel': return this.clickPanel(r, parent);
      case 'label': return this.label(r, parent);
      case 'check': return this.check(r, parent);
      case 'memo': return this.memo(r, parent);
      case 'shape': return this.shape(r, parent);
      default: return null;
    }
  }

  common(e, s, caption) {
    if ('visible' in s) e.style.display = s.visible === false ? 'none' : '';
    if ('enabled' in s) e.classList.toggle('disabled', s.enabled === false);
    if ('caption' in s && caption) caption.textContent = captionText(s.caption);
  }

  // A framed box with its caption on the frame, as group boxes and radio groups are drawn.
  framed(r, parent, cls) {
    const e = el('div', cls, parent);
    place(e, r);
    e.style.setProperty('--bg', this.colourOf(r));
    const title = el('span', 'group-title', e);
    title.textContent = captionText(r.caption);
    return { e, title };
  }

  group(r, parent) {
    const { e, title } = this.framed(r, parent, 'group');
    return { row: r, el: e, show: (s) => this.common(e, s, title) };
  }

  radio(r, parent) {
    const { e, title } = this.framed(r, parent, 'group radio');
    // A radio group for assistive technology, named by its caption; the arrows move within it.
    e.setAttribute('role', 'radiogroup');
    title.id = r.name + '-caption';
    e.setAttribute('aria-labelledby', title.id);
    let inputs = [], shown = '';
    const fill = (items) => {
      // The same items again (every state of the group carries them) keep their buttons, and the focus.
      const key = JSON.stringify(items);
      if (key === shown) return;
      shown = key;
      for (const old of e.querySelectorAll('label.radio-item')) old.remove();
      inputs = items.map((text, i) => {
        const item = el('label', 'radio-item', e);
        if (this.designed) place(item, radioItemRect({ left: 4, top: 13, width: r.width - 8, height: r.height - 15 }, items.length, r.columns, i));
        const input = el('input', '', item);
        input.type = 'radio';
        input.name = r.name;
        input.id = r.name + '-' + i;
        input.value = String(i);
        input.checked = String(i) === r.value;
        if (r.itemHints[i]) item.title = r.itemHints[i];
        el('span', '', item).textContent = captionText(text);
        input.addEventListener('change', () => {
          if (input.checked) this.send(r.name, { value: String(i) });
        });
        return input;
      });
    };
    fill(r.items);
    const show = (s) => {
      this.common(e, s, title);
      if (Array.isArray(s.items)) fill(s.items);
      if ('value' in s) inputs.forEach((input, i) => { input.checked = String(i) === String(s.value); });
    };
    return { row: r, el: e, show };
  }

  trackbar(r, parent) {
    const e = el('input', 'trackbar', parent);
    e.type = 'range';
    e.setAttribute('aria-label', this.nameFor(r));
    e.min = r.min;
    e.max = r.max;
    e.step = 1;
    e.value = r.value;
    place(e, r);
    // While the thumb is held the core's replies lag behind it; they are shown once it is let go.
    e.addEventListener('pointerdown', () => this.busy.add(r.name));
    const release = () => {
      this.busy.delete(r.name);
      const last = this.pending?.[r.name];
      if (last) { delete this.pending[r.name]; this.views.get(r.name).show(last); }
    };
    e.addEventListener('pointerup', release);
    e.addEventListener('pointercancel', release);
    e.addEventListener('input', () => this.send(r.name, { value: e.value }));
    const show = (s) => {
      this.common(e, s);
      if ('min' in s) e.min = s.min;
      if ('max' in s) e.max = s.max;
      if ('value' in s) e.value = s.value;
    };
    return { row: r, el: e, show };
  }

  edit(r, parent) {
    const e = el('input', 'edit', parent);
    e.type = 'text';
    e.value = r.value || r.caption;
    e.spellcheck = false;
    place(e, r);
    if (r.colour >= 0) e.style.background = cssColour(r.colour);
    // A press on a box that acts on a click (the sweeps of headings and speeds) is that click.
    if (r.clickable) e.addEventListener('mousedown', (ev) => { if (ev.button === 0) this.send(r.name, {}); });
    e.setAttribute('aria-label', this.nameFor(r));
    // What the core holds for the box: text it did not take goes back to this, saying why.
    let held = e.value, typed = e.value, check = null;
    const snapBack = (why) => {
      clearTimeout(check);
      if (e.value === held) return;
      this.note(e, why);
      e.value = typed = held;
    };
    if (r.readOnly) {
      e.readOnly = true;
    } else {
      e.addEventListener('input', () => {
        if (r.digitsOnly && /\D/.test(e.value)) {
          // Letters never reach the box, as on the desktop; the box says so.
          const refused = e.value;
          e.value = typed;
          this.note(e, `"${refused}" is refused: this box takes a whole number, digits only.`);
          return;
        }
        typed = e.value;
        clearTimeout(check);
        // An empty box waits for the number being typed; left empty, it goes back.
        if (e.value === '') return;
        this.send(r.name, { value: e.value });
        // The core answers a value it does not take by keeping its own: the box follows it.
        this.refusals.delete(r.name);
        check = setTimeout(() => {
          const why = this.refusals.get(r.name) ?? `${e.value} is not taken here (${this.rangeText(r) || 'out of range'})`;
          if (e.value === typed && e.value !== held) snapBack(`${why}: back to ${held}.`);
        }, 700);
      });
      e.addEventListener('blur', () => {
        if (e.value === '') snapBack(`A number is needed here: back to ${held}.`);
      });
    }
    const show = (s) => {
      this.common(e, s);
      if ('value' in s) held = String(s.value);
      // Text being typed is not overwritten by the core's echo of it.
      if ('value' in s && !(document.activeElement === e && !e.readOnly) && e.value !== String(s.value)) {
        e.value = typed = s.value;
        if (e.readOnly) e.title = (e.scrollWidth > e.clientWidth ? s.value + '\n' : '') + r.hint;
      }
    };
    return { row: r, el: e, show };
  }

  button(r, parent) {
    const e = el('button', 'button', parent);
    e.type = 'button';
    e.textContent = captionText(r.caption);
    if (!/[A-Za-z0-9]/.test(e.textContent)) e.setAttribute('aria-label', this.nameFor(r));
    place(e, r);
    e.addEventListener('click', () => {
      if (!this.pageCommand(r.name)) this.send(r.name, {});
    });
    return { row: r, el: e, show: (s) => { this.common(e, s, e); if ('enabled' in s) e.disabled = s.enabled === false; } };
  }

  clickPanel(r, parent) {
    const e = el('div', 'clickpanel', parent);
    e.textContent = captionText(r.caption);
    place(e, r);
    if (r.colour >= 0) e.style.background = cssColour(r.colour);
    // A button for the keyboard too: Tab reaches it, Enter and Space press it.
    e.tabIndex = 0;
    e.setAttribute('role', 'button');
    e.setAttribute('aria-label', this.nameFor(r));
    e.addEventListener('click', () => {
      if (!this.pageCommand(r.name)) this.send(r.name, {});
    });
    e.addEventListener('keydown', (ev) => {
      if (ev.key !== 'Enter' && ev.key !== ' ') return;
      ev.preventDefault();
      ev.stopPropagation();
      e.click();
    });
    return { row: r, el: e, show: (s) => this.common(e, s, e) };
  }

  label(r, parent) {
    const e = el('div', 'label' + (r.height > 20 ? ' wrap' : ''), parent);
    e.textContent = captionText(r.caption);
    if (r.left !== null) Object.assign(e.style, { left: r.left + 'px', top: r.top + 'px', minWidth: r.width + 'px' });
    if (r.height > 20) Object.assign(e.style, { width: r.width + 'px', height: r.height + 'px' });
    return { row: r, el: e, show: (s) => { this.common(e, s, e); if ('value' in s && s.value !== '') e.textContent = captionText(s.value); } };
  }

  check(r, parent) {
    const e = el('label', 'check', parent);
    place(e, r);
    const input = el('input', '', e);
    input.type = 'checkbox';
    input.checked = r.value === '1' || r.value === 'true';
    const text = el('span', '', e);
    text.textContent = captionText(r.caption);
    input.addEventListener('change', () => this.send(r.name, { value: input.checked ? '1' : '0' }));
    return { row: r, el: e, show: (s) => { this.common(e, s, text); if ('value' in s) input.checked = s.value === '1' || s.value === 'true'; } };
  }

  memo(r, parent) {
    const e = el('textarea', 'memo', parent);
    e.readOnly = true;
    e.setAttribute('aria-label', this.nameFor(r));
    e.value = r.value;
    place(e, r);
    return { row: r, el: e, show: (s) => {
      this.common(e, s);
      if ('value' in s) { e.value = s.value; e.scrollTop = e.scrollHeight; }
    } };
  }

  shape(r, parent) {
    const e = el('div', 'swatch', parent);
    place(e, r);
    e.style.background = cssColour(r.colour >= 0 ? r.colour : 0xffffff);
    return { row: r, el: e, show: (s) => {
      this.common(e, s);
      if ('colour' in s) e.style.background = cssColour(s.colour);
      if ('left' in s) e.style.left = s.left + 'px';
      if ('top' in s) e.style.top = s.top + 'px';
    } };
  }

  // The name a control is read out by: its meaning from the core, else its caption, else its name.
  nameFor(r) {
    const caption = captionText(r.caption).trim();
    const meaning = String(r.hint ?? '').split(/[.:\n]/)[0].trim();
    return meaning || (/[A-Za-z0-9]/.test(caption) ? caption : '') || r.name;
  }

  // "1 to 700" for a box whose slider (the row just before it, as the table lays them out) sets the range.
  rangeText(r) {
    const i = this.rows.indexOf(r);
    const bar = this.rows.slice(Math.max(0, i - 2), i).reverse().find((x) => x.kind === 'trackbar' && x.parent === r.parent);
    const view = bar && this.views.get(bar.name)?.el;
    return view ? `${view.min} to ${view.max}` : '';
  }

  // A value the core refused for a box being typed in: the box says why as it goes back,
  // rather than a message box over every keystroke. False for any other message.
  refused(message) {
    const view = message.control && this.views.get(message.control);
    if (!view || view.row.kind !== 'edit' || view.el.readOnly) return false;
    this.refusals.set(message.control, message.text);
    return true;
  }

  // A short note beside a control, for a few seconds, read out as it appears.
  note(target, text) {
    if (!this.noteEl) {
      this.noteEl = el('div', 'control-note', document.body);
      this.noteEl.id = 'control-note';
      this.noteEl.setAttribute('role', 'status');
    }
    const at = target.getBoundingClientRect();
    this.noteEl.textContent = text;
    Object.assign(this.noteEl.style, { display: '', left: Math.max(0, Math.min(at.left, innerWidth - 260)) + 'px',
      top: Math.min(at.bottom + 4, innerHeight - 40) + 'px' });
    clearTimeout(this.noteTimer);
    this.noteTimer = setTimeout(() => { this.noteEl.style.display = 'none'; }, 4000);
  }

  // The core's changed controls, shown; nothing goes back to the core from here.
  apply(controls) {
    for (const [name, s] of Object.entries(controls ?? {})) {
      const view = this.views.get(name);
      if (!view) continue;
      if (this.busy.has(name)) {
        this.pending = this.pending ?? {};
        this.pending[name] = { ...(this.pending[name] ?? {}), ...s };
        continue;
      }
      view.show(s);
    }
  }

  showRoot(s) {
    if ('visible' in s) this.visible = s.visible !== false;
    if ('caption' in s) this.panel.querySelector('.panel-title').textContent = captionText(s.caption);
    if ('left' in s || 'top' in s) {
      if (!this.dragOrigin) {
        this.left = Number(s.left ?? this.left);
        this.top = Number(s.top ?? this.top);
        this.keepOnPage();
      }
    }
    this.layoutBox();
  }

  // A window smaller than the designed place allows starts with the panel moved up and left.
  fitToWindow(first) {
    const w = this.panel.offsetWidth, h = this.panel.offsetHeight;
    if (first) {
      this.left = Math.max(0, Math.min(this.left, pageWidth() - w - BAR));
      this.top = Math.max(0, Math.min(this.top, pageHeight() - h));
    } else {
      this.keepOnPage();
    }
    this.layoutBox();
  }

  keepOnPage() {
    const w = this.panel.offsetWidth, h = this.panel.offsetHeight;
    this.left = Math.min(Math.max(this.left, GRIP - w), pageWidth() - GRIP);
    // The title stays on the page: a panel dragged above its top could not be dragged back.
    this.top = Math.min(Math.max(this.top, 0), pageHeight() - GRIP);
  }

  // The box holding the panel ends at the window's right and bottom edges, and scrolls when the panel reaches past them.
  layoutBox() {
    const b = this.box.style;
    b.display = this.visible ? '' : 'none';
    this.showHiddenHint();
    const sheet = this.narrow.matches;
    this.box.classList.toggle('sheet', sheet);
    if (sheet) {
      // The sheet's place and size are the style sheet's: the whole width, the lower part of the screen.
      for (const k of ['left', 'top', 'width', 'height']) b[k] = '';
      return;
    }
    b.left = this.left + 'px';
    b.top = this.top + 'px';
    const w = this.panel.offsetWidth, h = this.panel.offsetHeight;
    const roomX = Math.max(GRIP, pageWidth() - this.left), roomY = Math.max(GRIP, pageHeight() - this.top);
    let across = w > roomX, down = h > roomY;
    if (across && !down) down = h + BAR > roomY;
    if (down && !across) across = w + BAR > roomX;
    b.width = Math.min(w + (down ? BAR : 0), roomX) + 'px';
    b.height = Math.min(h + (across ? BAR : 0), roomY) + 'px';
  }

  // The panel is dragged by its background (not by a control), as the core's PanelDown/Move/Up commands say.
  dragging() {
    const interactive = 'input,button,textarea,select,.clickpanel,label.radio-item,label.check,#no-sound';
    this.panel.addEventListener('pointerdown', (e) => {
      if (e.button !== 0 || e.target.closest(interactive) || this.narrow.matches) return;
      const at = this.panel.getBoundingClientRect();
      const x = Math.round(e.clientX - at.left), y = Math.round(e.clientY - at.top);
      this.dragOrigin = { x, y };
      this.panel.setPointerCapture(e.pointerId);
      this.send('PanelDown', { x, y });
      e.preventDefault();
    });
    this.panel.addEventListener('pointermove', (e) => {
      if (!this.dragOrigin) return;
      const at = this.panel.getBoundingClientRect();
      const x = Math.round(e.clientX - at.left), y = Math.round(e.clientY - at.top);
      this.send('PanelMove', { x, y });
      this.left += x - this.dragOrigin.x;
      this.top += y - this.dragOrigin.y;
      this.keepOnPage();
      this.layoutBox();
    });
    const up = () => {
      if (!this.dragOrigin) return;
      this.dragOrigin = null;
      this.send('PanelUp', {});
    };
    this.panel.addEventListener('pointerup', up);
    this.panel.addEventListener('pointercancel', up);
  }

  // "Music is on but makes no sound" where the desktop puts it: right of the obstacles' hint, above the music box.
  showNoSound(reason) {
    if (!this.noSound) {
      const n = el('div', 'no-sound');
      n.id = 'no-sound';
      n.textContent = 'Music is on but makes no sound (point here for why)';
      const box = this.views.get('GroupBox8')?.el, hint = this.byName.get('Label12'), music = this.byName.get('GroupBox2'),
        colours = this.byName.get('GroupBox10');
      if (this.designed && box && hint && music && colours) {
        box.appendChild(n);
        const left = hint.left + hint.width + 8, top = hint.top - 10;
        Object.assign(n.style, { position: 'absolute', left: left + 'px', top: top + 'px',
          width: colours.left - 4 - left + 'px', height: music.top - 2 - top + 'px' });
      } else {
        this.panel.insertBefore(n, this.panel.children[1] ?? null);
      }
      this.noSound = n;
    }
    this.noSound.title = reason ?? '';
    this.noSound.style.display = reason ? '' : 'none';
  }

  value(name) {
    const v = this.views.get(name);
    if (!v) return undefined;
    if (v.row.kind === 'radio') return v.el.querySelector('input:checked')?.value ?? '-1';
    return v.el.value;
  }
}

// The pop-up menu of the display: items built from the command table's pop-up
// captions and shortcuts, with the page's own entries (Measures, pictures, help)
// where the desktop puts its own. Non-modal: a run goes on while it is open.
import { shortcutLabel } from './keys.js';

// The items in the desktop's order. commands: the core's table; page: the page's own actions
// (measures, savePopulation, savePicture, record, copyLink, help, about, midi: () => items).
export function popupItems(commands, page, seedText) {
  const byName = new Map(commands.map((c) => [c.name, c]));
  const cmd = (name, label) => {
    const c = byName.get(name);
    if (!c || !(label || c.menu)) return null;
    // Run and Stop are both what Space does, as the moment asks.
    const key = name === 'ButtonRun' || name === 'ButtonStop' ? byName.get('RunOrStop')?.shortcut || 'Space' : c.shortcut;
    return { label: label || c.menu, shortcut: shortcutLabel(key), command: name };
  };
  const placed = new Set(['ButtonRun', 'ButtonStep', 'ButtonStop', 'Reset1', 'ButtonClear', 'Panel1', 'Hidden1',
    'Visible1', 'ButtonSavePopulation', 'SaveSession1', 'OpenSession1', 'SaveReplay1']);
  // The first row names the program; it does nothing, so it cannot be chosen.
  const items = [{ label: 'Swarm Simulator', enabled: false, title: true }];
  for (const name of ['ButtonRun', 'ButtonStep', 'ButtonStop', 'Reset1', 'ButtonClear', 'Panel1']) items.push(cmd(name));
  items.push({ label: 'Controls', submenu: [cmd('Hidden1'), { ...cmd('Visible1'), bold: true }].filter((i) => i && i.label) });
  if (page.midi) items.push({ label: 'Sound Output', submenu: page.midi });
  items.push({ label: 'Measures', action: page.measures });
  items.push(cmd('ButtonSavePopulation', 'Save Agents...'));
  items.push({ label: 'Save Picture...', shortcut: shortcutLabel(byName.get('ButtonSaveImage')?.shortcut ?? ''), action: page.savePicture });
  items.push({ label: page.recording?.() ? 'Stop Recording' : 'Record...', action: page.record });
  // Any further pop-up command the core adds shows too, before the session part.
  for (const c of commands) if (c.menu && !placed.has(c.name)) items.push(cmd(c.name));
  items.push({ separator: true });
  for (const name of ['SaveSession1', 'OpenSession1', 'SaveReplay1']) items.push(cmd(name));
  items.push({ label: 'Copy link to this run', action: page.copyLink });
  items.push({ label: seedText, enabled: false });
  items.push({ label: 'Help', shortcut: 'F1', action: page.help });
  items.push({ label: 'About', action: page.about });
  return items.filter(Boolean);
}

export class Popup {
  constructor(host, run) {
    this.run = run;  // run(item): what choosing an item does
    this.el = document.createElement('div');
    this.el.id = 'popup';
    this.el.className = 'popup';
    this.el.style.display = 'none';
    // A menu as assistive technology knows one: its items are reached by the arrow keys.
    this.el.setAttribute('role', 'menu');
    this.el.setAttribute('aria-label', 'Swarm Simulator menu');
    host.appendChild(this.el);
    document.addEventListener('pointerdown', (e) => {
      if (this.open && !this.el.contains(e.target)) this.hide();
    }, true);
    this.el.addEventListener('keydown', (e) => this.key(e));
    document.addEventListener('keydown', (e) => {
      if (this.open && e.key === 'Escape') this.hide(true);
    });
  }

  get open() { return this.el.style.display !== 'none'; }

  // Closes the menu; the focus goes back where it was when the menu opened.
  hide(restoreFocus = false) {
    const wasOpen = this.open;
    this.el.style.display = 'none';
    this.el.replaceChildren();
    if (wasOpen && restoreFocus && this.returnTo?.isConnected) this.returnTo.focus();
  }

  // The items of the list the focus is in that can be chosen.
  itemsOf(list) {
    return [...list.children].filter((c) => c.classList.contains('popup-item') && !c.classList.contains('disabled'));
  }

  focusFirst(list = this.el) {
    this.itemsOf(list)[0]?.focus();
  }

  // Up and Down move, Right opens a sub-menu, Left closes it, Enter and Space choose, Home and End jump.
  key(e) {
    const row = e.target.closest?.('.popup-item');
    if (!row) return;
    const list = row.parentElement;
    const items = this.itemsOf(list);
    const i = items.indexOf(row);
    const move = (to) => { e.preventDefault(); e.stopPropagation(); items[(to + items.length) % items.length]?.focus(); };
    switch (e.key) {
      case 'ArrowDown': return move(i + 1);
      case 'ArrowUp': return move(i - 1);
      case 'Home': return move(0);
      case 'End': return move(items.length - 1);
      case 'ArrowRight':
        if (!row.classList.contains('has-sub')) return;
        e.preventDefault();
        e.stopPropagation();
        row.classList.add('open');
        row.setAttribute('aria-expanded', 'true');
        return this.focusFirst(row.querySelector('.sub'));
      case 'ArrowLeft': {
        const parent = list.closest('.popup-item.has-sub');
        if (!parent) return;
        e.preventDefault();
        e.stopPropagation();
        parent.classList.remove('open');
        parent.setAttribute('aria-expanded', 'false');
        return parent.focus();
      }
      case 'Enter':
      case ' ':
        e.preventDefault();
        e.stopPropagation();
        if (row.classList.contains('has-sub')) {
          row.classList.add('open');
          return this.focusFirst(row.querySelector('.sub'));
        }
        return row.click();
      case 'Tab':
        return this.hide();
      default:
    }
  }

  fill(list, items) {
    for (const item of items) {
      if (item.separator) {
        list.appendChild(document.createElement('hr'));
        continue;
      }
      const row = document.createElement('div');
      row.className = 'popup-item' + (item.enabled === false ? ' disabled' : '') + (item.submenu ? ' has-sub' : '') +
        (item.title ? ' title' : '');
      row.setAttribute('role', item.checked !== undefined ? 'menuitemcheckbox' : 'menuitem');
      if (item.checked !== undefined) row.setAttribute('aria-checked', String(Boolean(item.checked)));
      row.tabIndex = -1;
      if (item.enabled === false) row.setAttribute('aria-disabled', 'true');
      if (item.submenu) {
        row.setAttribute('aria-haspopup', 'menu');
        row.setAttribute('aria-expanded', 'false');
      }
      if (item.bold) row.style.fontWeight = 'bold';
      if (item.command) row.dataset.command = item.command;
      const label = document.createElement('span');
      label.textContent = item.label || '\u00a0';
      const key = document.createElement('span');
      key.className = 'popup-key';
      key.textContent = item.submenu ? '\u25b8' : item.shortcut || '';
      row.append(label, key);
      if (item.checked) row.classList.add('checked');
      if (item.submenu) {
        const sub = document.createElement('div');
        sub.className = 'popup sub';
        sub.setAttribute('role', 'menu');
        sub.setAttribute('aria-label', item.label);
        this.fill(sub, item.submenu);
        row.appendChild(sub);
      } else if (item.enabled !== false) {
        row.addEventListener('click', (e) => {
          e.stopPropagation();
          this.hide(true);
          this.run(item);
        });
      }
      list.appendChild(row);
    }
  }

  show(x, y, items) {
    if (!this.open) this.returnTo = document.activeElement;
    this.hide();
    this.fill(this.el, items);
    this.el.style.display = '';
    const w = this.el.offsetWidth, h = this.el.offsetHeight;
    this.el.style.left = Math.max(0, Math.min(x, innerWidth - w)) + 'px';
    this.el.style.top = Math.max(0, Math.min(y, innerHeight - h)) + 'px';
    // A sub-menu near the right edge opens to the left.
    this.el.classList.toggle('subs-left', x + w * 2 > innerWidth);
  }
}

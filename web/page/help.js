// Help: the core's help pages (the desktop's texts), a list of titles beside the page shown.
import { dragBy } from './plot.js';

// The page a "page:ID" link names: by its id, else by its title.
export function findPage(pages, target) {
  const id = String(target).replace(/^page:/, '');
  const i = pages.findIndex((p) => p.id === id);
  return i >= 0 ? i : pages.findIndex((p) => p.title === id);
}

export class HelpWindow {
  constructor(host, pages) {
    this.pages = pages ?? [];
    const w = (this.el = document.createElement('div'));
    w.id = 'help';
    w.className = 'window';
    w.style.display = 'none';
    w.innerHTML = `<div class="window-title">Swarm Simulator Help<button class="close" title="Close (Esc)">\u00d7</button></div>
      <div class="help-body"><ul class="help-contents" title="The help's pages: click one to read it"></ul><div class="help-page"></div></div>`;
    host.appendChild(w);
    this.list = w.querySelector('.help-contents');
    this.page = w.querySelector('.help-page');
    this.pages.forEach((p, i) => {
      const li = document.createElement('li');
      li.textContent = p.title;
      li.onclick = () => this.showRow(i);
      this.list.appendChild(li);
    });
    this.page.addEventListener('click', (e) => {
      const a = e.target.closest('a');
      if (!a) return;
      const href = a.getAttribute('href') ?? '';
      if (href.startsWith('page:') || !/^[a-z]+:/i.test(href)) {
        e.preventDefault();
        const i = findPage(this.pages, href);
        if (i >= 0) this.showRow(i);
      } else {
        a.target = '_blank';
        a.rel = 'noopener';
      }
    });
    w.querySelector('.close').onclick = () => this.hide();
    w.addEventListener('keydown', (e) => { if (e.key === 'Escape') this.hide(); });
    dragBy(w.querySelector('.window-title'), w);
    if (this.pages.length) this.showRow(0);
  }

  showRow(i) {
    const p = this.pages[i];
    if (!p) return;
    [...this.list.children].forEach((li, k) => li.classList.toggle('current', k === i));
    // The texts are the program's own; a rule page's picture is a file beside the page
    // (p.picture), drawn by the desktop's code when the web edition was built. A picture
    // with no such file is left out before the browser would try to fetch it.
    const t = document.createElement('template');
    t.innerHTML = p.html;
    for (const img of t.content.querySelectorAll('img')) {
      const src = img.getAttribute('src') ?? '';
      if (!/^(data|blob|https?):/i.test(src) && src !== p.picture) img.remove();
    }
    this.page.replaceChildren(t.content);
    this.page.scrollTop = 0;
  }

  get shown() { return this.el.style.display !== 'none'; }

  show() {
    this.el.style.display = '';
    this.el.style.left = Math.max(0, innerWidth - this.el.offsetWidth - 60) + 'px';
    this.el.style.top = '60px';
    this.el.querySelector('.close').focus();
  }

  hide() { this.el.style.display = 'none'; }
}

// The Measures window: the flock's measures over the steps of the run, drawn on a
// canvas of its own. Shares (0..1) on the left axis, the others on the right, as
// the desktop's window plots them; a tick box per measure, its last value beside it.

const COLOURS = ['#1f77b4', '#d62728', '#2ca02c', '#ff7f0e', '#9467bd', '#8c564b', '#e377c2', '#7f7f7f',
  '#bcbd22', '#17becf', '#393b79', '#637939', '#8c6d31', '#843c39'];

// Whether a measure shares the left axis, 0..1, as on the desktop: polarization, milling
// and the largest group's share (by the core's caption or its column name).
export function isShare(name) {
  return /^(polari[sz]ation|milling|largest[ _]group[ _]share)$/i.test(String(name).trim());
}

// Round, evenly spaced ticks over lo..hi: { min, max, step }. Whole numbers only (steps)
// take a step of at least 1 and a span of several, so a few samples are not five labels of one number.
export function niceTicks(lo, hi, most = 6, whole = false) {
  if (!Number.isFinite(lo) || !Number.isFinite(hi)) return { min: 0, max: 1, step: 0.2 };
  if (whole && hi - lo < most - 1) hi = lo + most - 1;
  if (hi <= lo) hi = lo + 1;
  const raw = (hi - lo) / Math.max(1, most - 1);
  const mag = Math.pow(10, Math.floor(Math.log10(raw)));
  let step = [1, 2, 2.5, 5, 10].map((m) => m * mag).find((s) => s >= raw) ?? 10 * mag;
  if (whole) step = Math.max(1, Math.round(step));
  return { min: Math.floor(lo / step) * step, max: Math.ceil(hi / step) * step, step };
}

// A tick's label with as many decimals as the step needs.
export function tickLabel(v, step) {
  const decimals = Math.min(6, Math.max(0, -Math.floor(Math.log10(step) + 1e-9)));
  return v.toFixed(decimals);
}

// Splits the engine's table into the step column and the measures (and the title it gives).
export function columns(table) {
  const names = table?.names ?? [];
  const rows = table?.rows ?? [];
  const at = names.findIndex((n) => /^(step|steps|iteration)$/i.test(String(n)));
  const steps = rows.map((r, i) => (at >= 0 ? Number(r[at]) : i));
  const measures = [];
  names.forEach((n, i) => {
    if (i !== at) measures.push({ name: String(n), values: rows.map((r) => Number(r[i])) });
  });
  return { steps, measures, title: String(table?.title ?? '') };
}

function label(name) {
  const s = name.replace(/_/g, ' ');
  return s[0].toUpperCase() + s.slice(1);
}

function format(name, v) {
  if (!Number.isFinite(v)) return '-';
  if (/^groups$/i.test(name)) return String(Math.round(v));
  return v.toFixed(isShare(name) ? 3 : 2);
}

export class MeasuresWindow {
  constructor(host, engine, download) {
    this.engine = engine;
    this.download = download;
    this.plotted = new Set();
    this.table = { steps: [], measures: [] };
    const w = (this.el = document.createElement('div'));
    w.id = 'measures';
    w.className = 'window';
    w.style.display = 'none';
    w.innerHTML = `<div class="window-title">Measures<button class="close" title="Close (Esc)">\u00d7</button></div>
      <canvas class="plot" width="660" height="370" title="The measures of the flock over the steps of the run; tick a measure below to plot it"></canvas>
      <div class="step-label" title="The last step sampled">Step -</div>
      <div class="readout"></div>
      <div class="buttons"><button data-act="csv" title="Write every sampled step of every measure to a CSV file">Export CSV...</button>
      <button data-act="png" title="Save the chart as it stands to a PNG picture">Save Plot as PNG...</button><span class="stretch"></span>
      <button data-act="clear" title="Forget the samples so far; plotting goes on from the next step">Clear</button>
      <button data-act="close">Close</button></div>`;
    host.appendChild(w);
    this.canvas = w.querySelector('canvas');
    this.readout = w.querySelector('.readout');
    this.stepLabel = w.querySelector('.step-label');
    w.querySelector('.close').onclick = () => this.hide();
    w.querySelector('[data-act=close]').onclick = () => this.hide();
    w.querySelector('[data-act=clear]').onclick = () => { this.clearedAt = this.table.steps.at(-1) ?? -Infinity; this.draw(); };
    w.querySelector('[data-act=csv]').onclick = async () => {
      try {
        this.download(new Blob([await this.csv()], { type: 'text/csv' }), 'measures.csv');
      } catch (e) {
        this.stepLabel.textContent = 'Export failed: ' + (e.message ?? e);
      }
    };
    w.querySelector('[data-act=png]').onclick = () => this.canvas.toBlob((b) => this.download(b, 'measures.png'), 'image/png');
    w.addEventListener('keydown', (e) => { if (e.key === 'Escape') this.hide(); });
    dragBy(w.querySelector('.window-title'), w);
    this.clearedAt = -Infinity;
  }

  get shown() { return this.el.style.display !== 'none'; }

  show() {
    this.el.style.display = '';
    this.el.style.left = Math.max(0, innerWidth - this.el.offsetWidth - 40) + 'px';
    this.el.style.top = '40px';
    this.poll();
  }

  hide() {
    this.el.style.display = 'none';
    clearTimeout(this.timer);
  }

  async poll() {
    clearTimeout(this.timer);
    if (!this.shown) return;
    let cost = 0;
    try {
      const table = columns(await this.engine.measures());
      const started = performance.now();
      this.update(table);
      cost = performance.now() - started;
    } catch (e) {
      this.stepLabel.textContent = 'Measures not available: ' + (e.message ?? e);
    }
    // Drawing stays a small share of the page's time, as on the desktop; the wait for the
    // core's answer is not the page's and does not count.
    this.timer = setTimeout(() => this.poll(), Math.max(250, cost * 10));
  }

  update(table) {
    const first = this.table.measures.length === 0;
    this.table = table;
    // A run started again (fewer steps than before) forgets a clear made in the old one.
    if ((table.steps.at(-1) ?? 0) < this.clearedAt) this.clearedAt = -Infinity;
    if (first || this.readout.childElementCount !== table.measures.length) {
      this.readout.replaceChildren();
      table.measures.forEach((m, i) => {
        if (first && i < 3) this.plotted.add(m.name);
        const box = document.createElement('label');
        box.title = 'Plot this measure';
        box.innerHTML = `<input type="checkbox"><span class="swatch-line"></span><span></span>`;
        box.querySelector('input').checked = this.plotted.has(m.name);
        box.querySelector('.swatch-line').style.background = COLOURS[i % COLOURS.length];
        box.lastChild.textContent = label(m.name);
        box.querySelector('input').onchange = (e) => {
          if (e.target.checked) this.plotted.add(m.name); else this.plotted.delete(m.name);
          this.draw();
        };
        const value = document.createElement('span');
        value.className = 'value';
        value.title = 'Its value at the last step sampled';
        this.readout.append(box, value);
      });
    }
    this.draw();
  }

  visibleRows() {
    const keep = this.table.steps.map((s) => s > this.clearedAt);
    return { steps: this.table.steps.filter((_, i) => keep[i]),
      measures: this.table.measures.map((m) => ({ ...m, values: m.values.filter((_, i) => keep[i]) })) };
  }

  draw() {
    const { steps, measures } = this.visibleRows();
    const values = this.readout.querySelectorAll('.value');
    measures.forEach((m, i) => { if (values[i]) values[i].textContent = format(m.name, m.values.at(-1)); });
    this.stepLabel.textContent = steps.length ? 'Step ' + steps.at(-1) : 'Step -';
    const c = this.canvas, g = c.getContext('2d');
    // Room above for the title the help promises, below for the axis and the legend.
    const W = c.width, H = c.height, L = 48, R = 56, T = 28, B = 58;
    g.fillStyle = '#fff';
    g.fillRect(0, 0, W, H);
    g.fillStyle = '#000';
    g.font = 'bold 12px sans-serif';
    g.textAlign = 'center';
    g.fillText(this.table.title || 'Measures', W / 2, 16);
    g.font = '11px sans-serif';
    const xs = niceTicks(steps[0] ?? 0, steps.at(-1) ?? 1, 7, true);
    let lo = Infinity, hi = -Infinity;
    for (const m of measures) {
      if (!this.plotted.has(m.name) || isShare(m.name)) continue;
      for (const v of m.values) if (Number.isFinite(v)) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    }
    if (lo <= hi) { const pad = Math.max(1e-6, (hi - lo) * 0.05, Math.abs(hi) * 0.005); lo = Math.max(0, lo - pad); hi += pad; }
    const right = lo <= hi ? niceTicks(lo, hi) : { min: 0, max: 1, step: 0.2 };
    const px = (s) => L + ((s - xs.min) / (xs.max - xs.min || 1)) * (W - L - R);
    const py = (v, axis) => H - B - ((v - axis.min) / (axis.max - axis.min || 1)) * (H - T - B);
    const left = { min: 0, max: 1, step: 0.2 };
    g.strokeStyle = '#e4e4e4';
    g.fillStyle = '#333';
    g.lineWidth = 1;
    g.textAlign = 'center';
    for (let s = xs.min; s <= xs.max + xs.step / 2; s += xs.step) {
      g.beginPath(); g.moveTo(px(s) + 0.5, T); g.lineTo(px(s) + 0.5, H - B); g.stroke();
      g.fillText(String(Math.round(s)), px(s), H - B + 14);
    }
    g.fillText('step', (L + W - R) / 2, H - B + 28);
    for (let v = 0; v <= 1.0001; v += left.step) {
      g.beginPath(); g.moveTo(L, py(v, left) + 0.5); g.lineTo(W - R, py(v, left) + 0.5); g.stroke();
      g.textAlign = 'right'; g.fillText(v.toFixed(1), L - 4, py(v, left) + 4);
    }
    g.textAlign = 'left';
    for (let v = right.min; v <= right.max + right.step / 2; v += right.step) g.fillText(tickLabel(v, right.step), W - R + 4, py(v, right) + 4);
    // The axes' titles say what they measure (the desktop's words for the right one);
    // the left one's "0..1" read as "0.1" when turned on its side at this size.
    const axisTitle = (text, x, turn) => {
      g.save(); g.translate(x, (T + H - B) / 2); g.rotate(turn); g.textAlign = 'center'; g.fillText(text, 0, 0); g.restore();
    };
    axisTitle('share, 0 to 1', 12, -Math.PI / 2);
    axisTitle('pixels, groups, pixels per step', W - 8, Math.PI / 2);
    g.strokeStyle = '#888';
    g.strokeRect(L + 0.5, T + 0.5, W - L - R, H - T - B);
    measures.forEach((m, i) => {
      if (!this.plotted.has(m.name)) return;
      const axis = isShare(m.name) ? left : right;
      g.strokeStyle = COLOURS[i % COLOURS.length];
      g.lineWidth = 1.5;
      g.beginPath();
      let pen = false;
      m.values.forEach((v, k) => {
        if (!Number.isFinite(v)) { pen = false; return; }
        if (pen) g.lineTo(px(steps[k]), py(v, axis)); else g.moveTo(px(steps[k]), py(v, axis));
        pen = true;
      });
      g.stroke();
    });
    // The legend: a swatch and the name of each measure plotted, in rows along the bottom.
    g.textAlign = 'left';
    let x = L, y = H - 10;
    measures.forEach((m, i) => {
      if (!this.plotted.has(m.name)) return;
      const text = label(m.name), width = 26 + g.measureText(text).width;
      if (x + width > W - 4 && x > L) { x = L; y -= 14; }
      g.fillStyle = COLOURS[i % COLOURS.length];
      g.fillRect(x, y - 5, 16, 3);
      g.fillStyle = '#333';
      g.fillText(text, x + 20, y);
      x += width;
    });
  }

  // The samples shown, as the desktop exports them: the core writes the table with
  // swarm-batch's provenance lines and columns.
  csv() {
    return this.engine.measuresCsv(Number.isFinite(this.clearedAt) ? this.clearedAt : -1);
  }
}

// A window is moved by its title bar.
export function dragBy(handle, win) {
  handle.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || e.target.closest('button')) return;
    const x0 = e.clientX - win.offsetLeft, y0 = e.clientY - win.offsetTop;
    handle.setPointerCapture(e.pointerId);
    const move = (m) => {
      win.style.left = Math.min(Math.max(0, m.clientX - x0), innerWidth - 60) + 'px';
      win.style.top = Math.min(Math.max(0, m.clientY - y0), innerHeight - 30) + 'px';
    };
    const up = () => { handle.removeEventListener('pointermove', move); handle.removeEventListener('pointerup', up); };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', up);
  });
}

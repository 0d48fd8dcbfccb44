// A stand-in for engine.js with its shape, for the page's browser test: dots that
// wander, the real form's table (served as form.json by the test), made-up measures,
// and a record of every command the page sent (journal).
const COMMANDS = [
  { name: 'ButtonRun', how: 'RunLoop', menu: 'Run', shortcut: '' },
  { name: 'ButtonStep', how: 'Steps', menu: 'Step', shortcut: 'S' },
  { name: 'ButtonStop', how: 'Control', menu: 'Stop', shortcut: '' },
  { name: 'RunOrStop', how: 'RunOrStop', menu: '', shortcut: 'Space' },
  { name: 'Reset1', how: 'Menu', menu: 'Reset', shortcut: '' },
  { name: 'ButtonClear', how: 'Control', menu: 'Clear Screen', shortcut: '' },
  { name: 'Panel1', how: 'Nothing', menu: 'Exit', shortcut: 'Ctrl+Q' },
  { name: 'Hidden1', how: 'Nothing', menu: 'Hidden', shortcut: '' },
  { name: 'Visible1', how: 'Nothing', menu: 'Visible', shortcut: '' },
  { name: 'SaveSession1', how: 'Nothing', menu: 'Save Session...', shortcut: '' },
  { name: 'OpenSession1', how: 'Answer', menu: 'Open Session...', shortcut: '' },
  { name: 'SaveReplay1', how: 'Nothing', menu: 'Save Replay...', shortcut: '' },
  { name: 'ButtonSavePopulation', how: 'Nothing', menu: '', shortcut: 'Ctrl+S' },
  { name: 'ButtonOpenPopulation', how: 'Answer', menu: '', shortcut: '' },
  { name: 'ButtonSaveImage', how: 'Nothing', menu: '', shortcut: 'Ctrl+E' },
  { name: 'ButtonSelectColor', how: 'Answer', menu: '', shortcut: '' },
  { name: 'Gesture', how: 'Gesture', menu: '', shortcut: '' },
  { name: 'Cursor', how: 'Cursor', menu: '', shortcut: '' },
  { name: 'Key', how: 'Key', menu: '', shortcut: '' },
];
const MEASURES = ['step', 'polarization', 'milling', 'nearest_mean', 'nearest_min', 'groups', 'largest_group_share'];

export class Engine {
  static async start({ seed = 1, width = 900, height = 900 } = {}) {
    const form = await (await fetch(new URL('./form.json', import.meta.url))).json();
    return new Engine(form, seed, width, height);
  }

  constructor(form, seed, width, height) {
    this.form = form;
    this.commands = COMMANDS;
    this.help = [
      { title: 'The simulator', html: '<h2>The simulator</h2><p>Agents follow a rule. See <a href="page:keys">Keys</a>.</p><p><img src="rule-2"></p>' },
      { title: 'Keys and mouse', id: 'keys', html: '<h2>Keys</h2><p>Space runs or stops; S steps.</p>' },
    ];
    this.width = width;
    this.height = height;
    this.seed = seed;
    this.step = 0;
    this.running = false;
    this.journal = [];
    this.listeners = { state: [], frame: [], notes: [], message: [] };
    this.values = {};
    for (const g of form.groups) for (const c of [g, ...g.controls]) this.values[c.name] = { ...c };
    this.rows = [];
    let s = seed >>> 0 || 1;
    this.random = () => ((s = (s * 1103515245 + 12345) >>> 0) / 4294967296);
    this.dots = Array.from({ length: 300 }, () => [this.random() * width, this.random() * height, this.random() - 0.5, this.random() - 0.5]);
    this.pixels = new Uint8ClampedArray(width * height * 4);
    this.last = performance.now();
    this.steps = 0;
    this.frames = 0;
    setInterval(() => this.tick(), 16);
  }

  onState(fn) { this.listeners.state.push(fn); }
  onFrame(fn) { this.listeners.frame.push(fn); }
  onNotes(fn) { this.listeners.notes.push(fn); }
  onMessage(fn) { this.listeners.message.push(fn); }

  emit(kind, v) { for (const fn of this.listeners[kind]) fn(v); }

  change(controls) {
    for (const [name, c] of Object.entries(controls)) Object.assign(this.values[name], c);
    this.emit('state', { step: this.step, running: this.running, controls, title: 'Swarm Simulator' });
  }

  do(name, input = {}) {
    this.journal.push([name, input]);
    const c = this.values[name];
    if (name === 'ButtonRun') this.running = true;
    else if (name === 'ButtonStop') this.running = false;
    else if (name === 'RunOrStop') this.running = !this.running;
    else if (name === 'ButtonStep') this.advance();
    else if (name === 'Hidden1' || name === 'Visible1') this.change({ GroupBoxControls: { visible: name === 'Visible1' } });
    else if (name === 'Gesture' && input.code === 32) this.change({ GroupBoxControls: { visible: !this.values.GroupBoxControls.visible } });
    else if (name === 'Key') this.dots[0][2] += input.key === 'Right' ? 1 : input.key === 'Left' ? -1 : 0;
    else if (name === 'ButtonOpenPopulation' || name === 'OpenSession1') this.emit('message', { kind: 'info', text: name + ' needs a file' });
    else if (c && input.value !== undefined) {
      const more = { [name]: { value: String(input.value) } };
      if (name === 'TrackBarPopulation') more.EditPop = { value: String(input.value) };
      this.change(more);
    }
    this.emit('state', { step: this.step, running: this.running, controls: {} });
  }

  advance() {
    this.step += 1;
    this.steps += 1;
    for (const d of this.dots) {
      d[2] += (this.random() - 0.5) * 0.2;
      d[3] += (this.random() - 0.5) * 0.2;
      d[0] = (d[0] + d[2] + this.width) % this.width;
      d[1] = (d[1] + d[3] + this.height) % this.height;
    }
    if (this.step % 10 === 0) {
      const t = this.step / 100;
      this.rows.push([this.step, 0.5 + 0.4 * Math.sin(t), 0.3 + 0.2 * Math.cos(t), 40 + 10 * Math.sin(t / 2), 3, 12, 0.4]);
      if (this.rows.length > 2000) this.rows.shift();
    }
    if (this.values.RadioGroupSound.value === '1' && this.step % 20 === 0) {
      const note = 48 + Math.floor(this.random() * 24);
      this.emit('notes', [{ channel: 0, note, velocity: 90, program: 9, on: true }]);
      setTimeout(() => this.emit('notes', [{ channel: 0, note, velocity: 0, program: 9, on: false }]), 200);
    }
  }

  tick() {
    if (this.running) for (let i = 0; i < 3; i++) this.advance();
    const p = this.pixels;
    p.fill(0);
    for (let i = 3; i < p.length; i += 4) p[i] = 255;
    for (const [x, y] of this.dots) {
      for (let dy = 0; dy < 4; dy++) for (let dx = 0; dx < 4; dx++) {
        const at = ((Math.floor(y) + dy) % this.height * this.width + (Math.floor(x) + dx) % this.width) * 4;
        p[at] = 80; p[at + 1] = 200; p[at + 2] = 255;
      }
    }
    this.frames += 1;
    this.emit('frame', { width: this.width, height: this.height, pixels: p });
    const now = performance.now();
    if (now - this.last >= 1000) {
      const s = (now - this.last) / 1000;
      this.emit('state', { step: this.step, running: this.running, controls: { EditIterations: { value: String(this.step * 2) } },
        stepsPerSecond: this.steps / s, framesPerSecond: this.frames / s, title: 'Swarm Simulator' });
      this.steps = 0; this.frames = 0; this.last = now;
    }
  }

  async saveSession() { return new TextEncoder().encode(JSON.stringify({ step: this.step })); }
  async openSession(bytes) { return bytes.length ? '' : 'The session file is empty.'; }
  async savePopulation() { return new TextEncoder().encode(this.dots.map((d) => d.join(' ')).join('\n') + '\n'); }
  async openPopulation(bytes) { return bytes.length ? '' : 'The population file is empty.'; }
  async measures() { return { names: MEASURES, rows: this.rows.slice() }; }
  async measuresCsv(after) {
    const rows = this.rows.filter((r) => r[0] > after);
    return '# program: fake engine\n' + [MEASURES.join(','), ...rows.map((r) => r.join(','))].join('\n') + '\n';
  }
  // Nothing the fake does is kept in a session: Exit never asks.
  async changedSinceSave() { return false; }
  async replayScript() { return '# fake\nswarm-batch --seed ' + this.seed + '\n'; }
  async runLink() { return 'seed=' + this.seed + '&world=' + this.width + 'x' + this.height + '&steps=' + this.step; }
  async openLink(fragment) { return fragment.includes('bad') ? { ok: false, message: 'The link does not reproduce: hash differs.' } : { ok: true, message: '' }; }
  // A link's replay in the fake is over at once: no progress to report, nothing to cancel.
  onReplaying() { return () => {}; }
  cancelLink() {}
}

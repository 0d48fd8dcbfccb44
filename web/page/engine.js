// The page's side of the simulation: it starts the worker (worker.js, which holds the
// core), sends it what a person does and hands on what it reports. Every change goes to
// the core's command table; nothing here changes the world itself.

// The form description and the help pages are the core's; the help is loaded beside it.
async function loadHelp() {
  try {
    const response = await fetch(new URL('./help.json', import.meta.url));
    return response.ok ? await response.json() : [];
  } catch {
    return [];
  }
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

async function pipe(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

const deflate = (bytes) => pipe(bytes, new CompressionStream('deflate-raw'));

export class Engine {
  // Starts the core in a worker: a world of width x height (the display's size) from seed.
  static async start({ seed, width, height } = {}) {
    const engine = new Engine();
    if (seed === undefined || seed === null) seed = crypto.getRandomValues(new Uint32Array(1))[0];
    engine.seed = seed >>> 0;
    engine.width = width | 0 || 900;
    engine.height = height | 0 || 900;
    const started = engine.started();
    // A worker that cannot load (its file missing, the page not served) says so once.
    const failed = new Promise((resolve, reject) => {
      engine.onFailed = reject;
    });
    engine.worker.postMessage({ type: 'start', seed: engine.seed, width: engine.width, height: engine.height });
    const [first, help] = await Promise.all([Promise.race([started, failed]), loadHelp()]);
    engine.onFailed = null;
    engine.help = help;
    engine.form = first.form;
    engine.commands = first.commands;
    return engine;
  }

  constructor() {
    this.worker = new Worker(new URL('./worker.js', import.meta.url));
    this.listeners = {state: [], frame: [], notes: [], message: [], replaying: []};
    this.pending = new Map();
    this.nextId = 1;
    this.form = null;
    this.commands = [];
    this.help = [];
    this.worker.onmessage = (e) => this.receive(e.data);
    this.worker.onerror = (e) => {
      const why = e.message ? ` (${e.message})` : '';
      if (this.onFailed)
        this.onFailed(new Error('the simulation\'s worker could not be started' + why));
      else
        this.emit('message', {
          kind: 'error',
          text: 'The simulation stopped after a failure in its worker' + why +
              '. Reload the page to start again.'
        });
    };
    // A hidden page paints no frames: the worker sends none meanwhile.
    if (typeof document !== 'undefined') {
      document.addEventListener('visibilitychange', () =>
        this.worker.postMessage({ type: 'visible', visible: document.visibilityState !== 'hidden' }));
    }
  }

  started() {
    return new Promise((resolve) => { this.onStarted = resolve; });
  }

  receive(msg) {
    switch (msg.type) {
      case 'started':
        this.width = msg.width;
        this.height = msg.height;
        if (this.onStarted) {
          this.onStarted(msg);
          this.onStarted = null;
        }
        return;
      case 'failed':
        if (this.onFailed) this.onFailed(new Error(msg.message));
        return;
      case 'replaying':
        return this.emit('replaying', msg);
      case 'state': return this.emit('state', msg.state);
      case 'frame': {
        // The page calls release once it has painted the frame (painted true) or passed
        // over it; its buffer goes back to the worker for a later frame.
        let released = false;
        const release = (painted) => {
          if (released) return;
          released = true;
          this.worker.postMessage({ type: 'frameDone', painted: !!painted, pixels: msg.pixels }, [msg.pixels.buffer]);
        };
        this.emit('frame', { width: msg.width, height: msg.height, pixels: msg.pixels, release });
        return;
      }
      case 'notes': return this.emit('notes', msg.notes);
      case 'message': return this.emit('message', msg.message);
      case 'reply': {
        const resolve = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (resolve) resolve(msg.result);
        return;
      }
      default:
    }
  }

  emit(kind, value) {
    for (const fn of this.listeners[kind]) fn(value);
  }

  onState(fn) { this.listeners.state.push(fn); }
  onFrame(fn) { this.listeners.frame.push(fn); }
  onNotes(fn) { this.listeners.notes.push(fn); }
  onMessage(fn) { this.listeners.message.push(fn); }
  // A run link's replay under way: { step, of }, then { done: true }. Returns what stops
  // fn hearing of it again.
  onReplaying(fn) {
    this.listeners.replaying.push(fn);
    return () => { this.listeners.replaying = this.listeners.replaying.filter((f) => f !== fn); };
  }

  // One command through the core's command table (journalled there).
  do(name, { value, code, x, y, key } = {}) {
    this.worker.postMessage({ type: 'do', name, value, code, x, y, key });
  }

  call(method, ...args) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.worker.postMessage({ type: 'call', id, method, args });
    });
  }

  async saveSession() {
    const r = await this.call('saveSession');
    if (r.error) throw new Error(r.error);
    return r.bytes;
  }

  // name: the file's name as picked; the journal, and so the replay script, names it so.
  openSession(bytes, { name } = {}) { return this.call('openSession', bytes, name ?? ''); }

  async savePopulation() {
    const r = await this.call('savePopulation');
    if (r.error) throw new Error(r.error);
    return r.bytes;
  }

  // A file read only in part is the core's own finding, as on the desktop: what was read
  // is loaded, the message comes back, and the journal holds it as --load-partial.
  openPopulation(bytes, { name } = {}) { return this.call('openPopulation', bytes, name ?? ''); }

  measures() { return this.call('measures'); }
  // The samples after step `after` as a CSV with swarm-batch's provenance and columns.
  async measuresCsv(after) { return (await this.call('measuresCsv', after)).text; }
  // Whether the world differs from the session last saved or opened (or the start).
  changedSinceSave() { return this.call('changedSinceSave'); }
  replayScript() { return this.call('replayScript'); }

  // The fragment that replays this run: seed, world size, the journal (with the files it
  // opened: as text, or in base64url, files64, when they are not UTF-8) and the session's
  // SHA-256, compressed.
  async runLink() {
    const j = await this.call('journal');
    const files = {}, files64 = {};
    const utf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
    for (const [name, bytes] of Object.entries(j.files)) {
      try {
        files[name] = utf8.decode(bytes);
      } catch {
        files64[name] = base64url(bytes);
      }
    }
    const run = { v: 1, seed: this.seed, width: this.width, height: this.height, journal: j.journal, sha256: j.sha256, files, files64 };
    const packed = await deflate(new TextEncoder().encode(JSON.stringify(run)));
    return '#run=' + base64url(packed);
  }

  // Replays a run link in place of the current run, in the worker, which checks every
  // field first (link.js). Resolves { ok, message } and, when the replayed world took
  // the place of the one shown, its seed and size; checked says whether the link's hash
  // was compared. A link refused, failed or cancelled leaves the current world as it was.
  async openLink(fragment) {
    const id = this.nextId++;
    const result = await new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.worker.postMessage({type: 'openRun', id, fragment: String(fragment)});
    });
    if (result && result.seed !== undefined) {
      this.seed = result.seed >>> 0;
      this.width = result.width;
      this.height = result.height;
    }
    return result;
  }

  // Stops a link's replay under way; its openLink resolves with cancelled.
  cancelLink() {
    this.worker.postMessage({type: 'cancelReplay'});
  }
}

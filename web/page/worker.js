// The simulation's own thread: the core (swarm-core.wasm) and its run loop. A run is a
// sequence of passes (Core.pass); between them the worker yields so that the page's
// messages come in. Commands that arrive while a run goes on wait in a queue until the
// next pass lets messages run (Module.onPump), as the window's run loop delivers them,
// so the journal is the window's. After a pass the worker sends the display bitmap (RGBA,
// transferred) when it changed, at most one a display refresh and while the page has
// fewer than two frames in hand: one it paints, one waiting for the next refresh, so
// the next picture is on its way while the last is painted. The page hands each frame's
// buffer back once painted (or passed over), and a later frame is copied into it: a
// fresh 8 MB buffer for every frame costs far more than the copy.
/* global importScripts, SwarmCore */
importScripts('swarm-core.js');

let Module = null;
let core = null;
let queue = [];           // what the page sent while a run goes on, in order
let inHand = 0;           // frames sent that the page has not handed back yet
let lastFrameAt = -1e9;   // when the last frame was sent
let visible = true;       // a hidden page paints nothing, so it is sent nothing
let spares = [];          // frame buffers the page handed back, for the next frames
const kFrameGap = 1000 / 60 - 2;  // a display refresh, less what timers may be early
let wakeAt = 0;           // the speed slider's pause: no pass before this time
let scheduled = false;
let measuring = false;
let lastMeasure = 0;
const rate = { since: 0, steps: 0, frames: 0, stepsPerSecond: 0, framesPerSecond: 0, stepsAt: 0 };

const channel = new MessageChannel();
channel.port1.onmessage = () => { scheduled = false; loop(); };

function post(msg, transfer) { self.postMessage(msg, transfer || []); }

function frameDue(now) { return visible && inHand < 2 && now - lastFrameAt >= kFrameGap; }

function reply(id, result) { post({ type: 'reply', id, result }); }

function newCore(seed, width, height) {
  if (core) core.delete();
  core = new Module.Core(seed >>> 0, width, height);
  queue = [];
  wakeAt = 0;
  rate.stepsAt = 0;
}

// One command or call, now: commands through the core's table, calls answered by id.
function deliver(item) {
  if (item.type === 'do') {
    const hasValue = item.value !== undefined && item.value !== null;
    const error = core.command(item.name, hasValue, hasValue ? String(item.value) : '', item.code | 0, item.x | 0,
      item.y | 0, item.key || '');
    if (error) post({ type: 'message', message: { kind: 'error', text: error } });
    return;
  }
  reply(item.id, call(item.method, item.args || []));
}

function bytesOf(saved) {
  return { bytes: saved.bytes.slice(), error: saved.error };
}

function call(method, args) {
  switch (method) {
    case 'saveSession': return bytesOf(core.saveSession());
    case 'savePopulation': return bytesOf(core.savePopulation());
    case 'openSession': return core.openSession(args[0], String(args[1] ?? ''));
    case 'openPopulation': return core.openPopulation(args[0], String(args[1] ?? ''));
    case 'measures':
      measuring = true;
      core.sampleMeasures();
      return JSON.parse(core.measures());
    case 'measuresCsv': return { text: core.measuresCsv(Number(args[0])) };
    case 'replayScript': return core.replayScript();
    case 'changedSinceSave': return core.changedSinceSave();
    case 'journal': return { journal: JSON.parse(core.journal()), sha256: core.sessionSha256(),
      files: core.openedFiles() };
    default: return { error: 'no call ' + method };
  }
}

// The pump of a pass: everything that came in meanwhile, in order.
function pump() {
  const items = queue;
  queue = [];
  for (const item of items) deliver(item);
}

function flush(now) {
  for (const message of JSON.parse(core.takeMessages())) post({ type: 'message', message });
  const notes = JSON.parse(core.takeNotes());
  if (notes.length) post({ type: 'notes', notes });
  const state = JSON.parse(core.takeState());
  if (now - rate.since >= 1000) {
    const seconds = (now - rate.since) / 1000;
    rate.stepsPerSecond = rate.since ? (state.step - rate.stepsAt) / seconds : 0;
    rate.framesPerSecond = rate.since ? rate.frames / seconds : 0;
    rate.since = now;
    rate.stepsAt = state.step;
    rate.frames = 0;
  }
  state.stepsPerSecond = rate.stepsPerSecond;
  state.framesPerSecond = rate.framesPerSecond;
  post({ type: 'state', state });
  if (measuring && now - lastMeasure > 100) {
    core.sampleMeasures();
    lastMeasure = now;
  }
  if (frameDue(now)) {
    const view = core.takeFrame();
    if (view) {
      // Copied out of the module's memory once, then handed over without another copy.
      let pixels = spares.pop();
      if (!pixels || pixels.length !== view.length) pixels = new Uint8ClampedArray(view.length);
      pixels.set(view);
      inHand += 1;
      lastFrameAt = now;
      post({ type: 'frame', width: core.width(), height: core.height(), pixels }, [pixels.buffer]);
    }
  }
}

// The next loop, after delay milliseconds or as soon as the page's messages have had
// their turn; one loop is ever waiting.
let timer = null;
function schedule(delay) {
  clearTimeout(timer);
  timer = null;
  if (delay > 0) {
    timer = setTimeout(loop, delay);
  } else if (!scheduled) {
    scheduled = true;
    channel.port2.postMessage(0);
  }
}

// Passes for a slice of time, then the page's messages get their turn.
function loop() {
  clearTimeout(timer);
  timer = null;
  if (!core) return;
  let now = performance.now();
  if (core.running()) {
    if (now < wakeAt) { schedule(wakeAt - now); return; }
    const end = now + 12;
    while (core.running() && performance.now() < end) {
      core.pass(performance.now());
      const sleep = core.takeSleep();
      if (sleep > 0) { wakeAt = performance.now() + sleep; break; }
      // A frame is due: show it before going on.
      const t = performance.now();
      if (frameDue(t) && t > end - 6) break;
    }
  } else {
    pump();
    core.tick(now);
    core.takeSleep();
  }
  now = performance.now();
  flush(now);
  if (core.running()) schedule(wakeAt > now ? wakeAt - now : 0);
  else schedule(16);
}

// A run link's state again: the same seed and world, the journal replayed, the hash checked.
function openRun(run) {
  newCore(run.seed, run.width, run.height);
  for (const [path, bytes] of Object.entries(run.files || {})) {
    const refused = core.putFile(path, bytes);
    if (refused) return refused;
  }
  const args = run.journal.flat();
  if (run.sha256) args.push('--expect-session-sha256', run.sha256);
  const error = core.replay(JSON.stringify(args));
  return error;
}

self.onmessage = async (e) => {
  const msg = e.data;
  switch (msg.type) {
    case 'start': {
      Module = await SwarmCore({ print: () => {}, printErr: (t) => console.warn(t) });
      // The pump of a pass or of a handler delivers what waits.
      Module.onPump = pump;
      newCore(msg.seed, msg.width, msg.height);
      post({ type: 'started', form: JSON.parse(core.form()), commands: JSON.parse(core.commands()),
        width: core.width(), height: core.height() });
      loop();
      return;
    }
    case 'frameDone':
      // Only a frame the page painted counts for the frames a second.
      inHand = Math.max(0, inHand - 1);
      if (msg.painted) rate.frames += 1;
      if (spares.length < 2) spares.push(msg.pixels);
      return;
    case 'visible':
      visible = !!msg.visible;
      return;
    case 'openRun': {
      const error = openRun(msg.run);
      post({ type: 'started', form: JSON.parse(core.form()), commands: JSON.parse(core.commands()),
        width: core.width(), height: core.height(), reopened: true });
      reply(msg.id, error);
      flush(performance.now());
      return;
    }
    case 'do':
    case 'call':
      if (core.running()) queue.push(msg);
      else deliver(msg);
      // A command may have started a run: its passes begin now.
      if (core.running()) schedule(0);
      else flush(performance.now());
      return;
    default:
  }
};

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
/* global importScripts, SwarmCore, SwarmLink */
importScripts('swarm-core.js', 'link.js');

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

// A call's answer, or { error } with a sentence of ours when the core threw.
function guarded(fn) {
  try {
    return fn();
  } catch (e) {
    return {error: 'The simulation failed on this: ' + SwarmLink.describe(e)};
  }
}

// One command or call, now: commands through the core's table, calls answered by id.
function deliver(item) {
  if (item.type === 'do') {
    const hasValue = item.value !== undefined && item.value !== null;
    const error = guarded(
        () => core.command(
            item.name, hasValue, hasValue ? String(item.value) : '', item.code | 0, item.x | 0, item.y | 0,
            item.key || ''));
    const text = typeof error === 'string' ? error : error.error;
    // A refused value names its control: the page says so beside the box that sent it.
    if (text) post({type: 'message', message: {kind: 'error', text, control: hasValue ? item.name : undefined}});
    return;
  }
  reply(item.id, guarded(() => call(item.method, item.args || [])));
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
  sendFrame(core, now);
}

function sendFrame(from, now) {
  if (!frameDue(now)) return;
  const view = from.takeFrame();
  if (!view) return;
  // Copied out of the module's memory once, then handed over without another copy.
  let pixels = spares.pop();
  if (!pixels || pixels.length !== view.length) pixels = new Uint8ClampedArray(view.length);
  pixels.set(view);
  inHand += 1;
  lastFrameAt = now;
  post({type: 'frame', width: from.width(), height: from.height(), pixels}, [pixels.buffer]);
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
  if (replay) {
    replaySlice();
    return;
  }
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

// A run link's state again: the same seed and world, the journal replayed in a core of
// its own, in slices of about kReplaySliceMs, each followed by the page's messages (so
// Cancel answers within a slice), the hash checked at the end. The current core stays
// as it is until the replay has finished; a link refused, failed or cancelled leaves it
// so. Commands given meanwhile are not kept for later: they would act on a world about
// to be replaced.
const kReplaySliceMs = 25;
let replay = null;  // { id, core, run, budget, cancelled, lastProgress }

async function openRun(id, fragment) {
  const answer = (result) => reply(id, result);
  if (replay)
    return answer({ok: false, message: 'Another link is being replayed: wait for it, or cancel it.'});
  let run, fresh;
  try {
    run = await SwarmLink.decodeRunLink(Module, fragment);
    fresh = SwarmLink.beginRunReplay(Module, run);
  } catch (e) {
    const why =
        e instanceof SwarmLink.LinkError ? e.message : 'it could not be read: ' + SwarmLink.describe(e);
    return answer({ok: false, message: 'This link cannot be opened: ' + why + '. The world is as it was.'});
  }
  replay = {id, core: fresh, run, budget: 1, cancelled: false, lastProgress: 0};
  post({type: 'replaying', step: 0, of: 0});
  schedule(0);
}

function replaySlice() {
  const r = replay;
  let p = {step: 0, of: 0, done: false, error: ''};
  try {
    if (!r.cancelled) {
      const t = performance.now();
      p = SwarmLink.continueRunReplay(r.core, r.budget);
      // Slices of about the same time whatever a step costs.
      const spent = performance.now() - t;
      r.budget =
          Math.max(1, Math.min(r.budget * 4, Math.round(r.budget * kReplaySliceMs / Math.max(spent, 0.5))));
    }
  } catch (e) {
    p = {done: true, error: 'the core failed on it: ' + SwarmLink.describe(e)};
  }
  const now = performance.now();
  if (!r.cancelled && !p.done) {
    if (now - r.lastProgress > 100) {
      r.lastProgress = now;
      post({type: 'replaying', step: p.step, of: p.of});
      sendFrame(r.core, now);
    }
    schedule(0);
    return;
  }
  finishReplay(r, p);
}

// The replay ended (p its last progress): its core takes the place of the one shown, or
// is deleted; the page hears how it went.
function finishReplay(r, p) {
  replay = null;
  const kept = !r.cancelled && (!p.error || p.mismatch);
  if (kept) {
    // The replayed world takes the place of the one shown; the notes its replay played
    // are not sounded all at once afterwards.
    r.core.takeNotes();
    if (core) core.delete();
    core = r.core;
    queue = [];
    wakeAt = 0;
    rate.stepsAt = 0;
    post({type: 'started', width: core.width(), height: core.height(), reopened: true});
  } else {
    r.core.delete();
    core.showAllAgain();
  }
  const result = replayResult(r, p);
  post({type: 'replaying', done: true});
  reply(r.id, result);
  lastFrameAt = -1e9;
  flush(performance.now());
  schedule(16);
}

// What the page is told of a replay that ended: { ok, message } and more.
function replayResult(r, p) {
  const run = r.run;
  const size = `${run.width}x${run.height}`;
  if (r.cancelled) {
    return {ok: false, cancelled: true, message: 'The link\'s replay was cancelled. The world is as it was.'};
  } else if (p.mismatch) {
    return {
      ok: false,
      mismatch: true,
      seed: run.seed,
      width: run.width,
      height: run.height,
      message: 'This link does not reproduce its run: ' +
          p.error.replace(/^(.*?: )?this replay does not reproduce the run: /, '') +
          '. The world shown is the one this page reached.'
    };
  } else if (p.error) {
    return {
      ok: false,
      message: 'This link\'s run could not be replayed: ' + p.error + '. The world is as it was.'
    };
  } else if (run.sha256) {
    return {
      ok: true,
      checked: true,
      seed: run.seed,
      width: run.width,
      height: run.height,
      message: `Reproduced: SHA-256 checked. Seed ${run.seed}, world ${size}, ${p.of} steps and passes.`
    };
  } else {
    return {
      ok: true,
      checked: false,
      seed: run.seed,
      width: run.width,
      height: run.height,
      message: `The link's run is replayed (seed ${run.seed}, world ${
          size}), but this link carries no hash: the run was not checked.`
    };
  }
}

self.onmessage = async (e) => {
  const msg = e.data;
  switch (msg.type) {
    case 'start': {
      try {
        Module = await SwarmCore({print: () => {}, printErr: (t) => console.warn(t)});
        // The pump of a pass or of a handler delivers what waits.
        Module.onPump = pump;
        newCore(msg.seed, msg.width, msg.height);
      } catch (e) {
        post({
          type: 'failed',
          message: 'the simulation\'s core could not be loaded (' + SwarmLink.describe(e) + ')'
        });
        return;
      }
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
    case 'openRun':
      openRun(msg.id, msg.fragment);
      return;
    case 'cancelReplay':
      if (replay) {
        replay.cancelled = true;
        schedule(0);
      }
      return;
    case 'do':
    case 'call':
      if (replay) {
        // A command would act on the world about to be replaced: it is dropped, not kept
        // for later; a call is answered by the world shown, which a file opened would change.
        if (msg.type === 'call') {
          const busy = 'a link is being replayed: wait for it, or cancel it';
          const changes = msg.method === 'openSession' || msg.method === 'openPopulation';
          reply(msg.id, changes ? busy : guarded(() => call(msg.method, msg.args || [])));
        }
        return;
      }
      if (core.running()) queue.push(msg);
      else deliver(msg);
      // A command may have started a run: its passes begin now.
      if (core.running()) schedule(0);
      else flush(performance.now());
      return;
    default:
  }
};

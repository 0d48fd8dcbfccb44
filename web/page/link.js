// Opening a run link: the fragment decoded and every field checked before any world is
// made, then the run replayed in a core of its own, in slices, so the current world
// stays as it is until the replay has finished. A link comes from anyone: each refusal
// says which field is wrong and why. The worker loads this file (importScripts); node
// loads it too, for the link fuzzer (fuzz/link_fuzz.js).
/* global module */
'use strict';
// A block, not a function: its names stay its own, in the worker as under node.
{
  const MB = 1024 * 1024;

  // The bounds a link is checked against are the core's (Core.linkLimits): the world's
  // side, the largest seed, and what one link may hold.
  const limitsOf = (Module) => JSON.parse(Module.Core.linkLimits());
  const fields = ['v', 'seed', 'width', 'height', 'journal', 'sha256', 'files', 'files64'];
  const loads = ['--load', '--load-partial', '--load-session'];

  class LinkError extends Error {}
  const refuse = (text) => { throw new LinkError(text); };

  function fromBase64url(text, what) {
    if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
      refuse(what + ' is damaged: not base64url text');
    }
    const b = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4));
    const bytes = new Uint8Array(b.length);
    for (let i = 0; i < b.length; i++) bytes[i] = b.charCodeAt(i);
    return bytes;
  }

  // Inflates, stopping as soon as the text would pass the limit: a small link may
  // inflate to far more than anyone should wait for.
  async function inflate(bytes, limits) {
    const limit = limits.textBytes;
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > limit) {
          reader.cancel().catch(() => {});
          refuse(`the run it holds is larger than ${limit / MB} MB, more than a link may hold`);
        }
        parts.push(value);
      }
    } catch (e) {
      if (e instanceof LinkError) throw e;
      refuse('its data is damaged: it does not inflate');
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out;
  }

  // How deeply the JSON text nests, outside its strings, stopping once past the limit.
  function nestsTooDeeply(text, depthLimit) {
    let depth = 0, inString = false;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (inString) {
        if (c === 92) i++;
        else if (c === 34) inString = false;
      } else if (c === 34) {
        inString = true;
      } else if (c === 91 || c === 123) {
        if (++depth > depthLimit) return true;
      } else if (c === 93 || c === 125) {
        depth--;
      }
    }
    return false;
  }

  const isObject = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);
  const shown = (x) => {
    const t = typeof x === 'string' ? JSON.stringify(x) : Array.isArray(x) ? 'a list' : isObject(x) ? 'an object' : String(x);
    return t.length > 40 ? t.slice(0, 37) + '...' : t;
  };
  const utf8Bytes = (text) => new TextEncoder().encode(text).length;

  function wholeIn(run, name, lo, hi, what) {
    const x = run[name];
    if (!Number.isInteger(x) || x < lo || x > hi) refuse(`field ${name} (${what}): ${shown(x)}: not a whole number in ${lo}..${hi}`);
    return x;
  }

  // A plain name in the files folder, as a file picked in the page gets.
  function checkName(name, field, limits) {
    const problem = name === '' ? 'an empty name'
      : name === '.' || name === '..' ? 'not a file name'
        : /[/\\]/.test(name) ? 'a name with a folder in it'
          : /[\u0000-\u001f\u007f]/.test(name) ? 'a name with a control character in it'
            : utf8Bytes(name) > limits.nameBytes ? `a name longer than ${limits.nameBytes} bytes` : '';
    if (problem) refuse(`field ${field}: ${shown(name)}: ${problem}; a link carries files by plain names`);
  }

  // The run of a fragment ("#run=..."), every field checked against the limits of the
  // core Module; throws LinkError with the reason.
  async function decodeRunLink(Module, fragment) {
    const limits = limitsOf(Module);
    const data = String(fragment).replace(/^#/, '');
    if (!data.startsWith('run=')) refuse('it holds no run (no run= after the #)');
    const bytes = await inflate(fromBase64url(data.slice(4), 'its text'), limits);
    let text;
    try {
      text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
      refuse('its data is damaged: not UTF-8 text');
    }
    if (nestsTooDeeply(text, limits.depth))
      refuse(`its data nests deeper than a run link's ${limits.depth} levels`);
    let run;
    try {
      run = JSON.parse(text);
    } catch {
      refuse('its data is damaged: not JSON');
    }
    if (!isObject(run)) refuse('its data is not a run (not a JSON object)');
    for (const key of Object.keys(run)) if (!fields.includes(key)) refuse(`field ${shown(key)}: not a field of a run link`);
    if (run.v !== 1) refuse(`field v (the version): ${shown(run.v)}: this page opens links of version 1`);
    wholeIn(run, 'seed', 0, limits.seedMax, 'the seed');
    wholeIn(run, 'width', 1, limits.worldSide, "the world's width, as swarm-batch's --world takes it");
    wholeIn(run, 'height', 1, limits.worldSide, "the world's height, as swarm-batch's --world takes it");
    if (run.sha256 !== undefined && (typeof run.sha256 !== 'string' || !/^[0-9a-fA-F]{64}$/.test(run.sha256))) {
      refuse(`field sha256: ${shown(run.sha256)}: not a SHA-256 (64 hexadecimal digits)`);
    }
    // The files, as bytes by name (no prototype: a name such as __proto__ is a name like any other).
    const files = Object.create(null);
    let total = 0;
    for (const key of ['files', 'files64']) {
      if (run[key] === undefined) continue;
      if (!isObject(run[key])) refuse(`field ${key}: ${shown(run[key])}: not an object of files by name`);
      for (const [name, content] of Object.entries(run[key])) {
        checkName(name, key, limits);
        if (name in files) refuse(`field ${key}: ${shown(name)}: the link carries two files of this name`);
        if (typeof content !== 'string') refuse(`field ${key}: file ${shown(name)}: ${shown(content)}: not the text of a file`);
        files[name] = key === 'files' ? new TextEncoder().encode(content) : fromBase64url(content, `field files64: file ${shown(name)}`);
        total += files[name].length;
        if (total > limits.filesBytes) {
          refuse(`fields files and files64: the files take more than ${limits.filesBytes / MB} MB, more than a link may carry`);
        }
      }
    }
    if (!Array.isArray(run.journal)) refuse(`field journal: ${shown(run.journal)}: not a list of options`);
    run.journal.forEach((entry, k) => {
      const where = `field journal, entry ${k + 1}`;
      if (!Array.isArray(entry) || entry.length === 0) refuse(`${where}: ${shown(entry)}: not an option with its values`);
      entry.forEach((part) => { if (typeof part !== 'string') refuse(`${where}: ${shown(part)}: not text`); });
      let p = 0;
      while (entry[p] === '--pump') p += 2;
      if (loads.includes(entry[p]) && !Object.prototype.hasOwnProperty.call(files, entry[p + 1])) {
        refuse(`${where}: ${entry[p]} ${shown(entry[p + 1])}: not a file the link carries`);
      }
    });
    return { seed: run.seed, width: run.width, height: run.height, journal: run.journal, sha256: run.sha256 ?? '', files };
  }

  // A core of its own for the run, its files in place and the replay checked and begun;
  // throws LinkError (the core made is deleted then).
  function beginRunReplay(Module, run) {
    let core;
    try {
      core = new Module.Core(run.seed >>> 0, run.width, run.height);
    } catch {
      refuse(`the browser could not make a world of ${run.width}x${run.height} (not enough memory for its picture)`);
    }
    try {
      for (const [name, bytes] of Object.entries(run.files)) {
        const why = core.putFile(name, bytes);
        if (why) refuse(`file ${shown(name)}: ${why}`);
      }
      const args = run.journal.flat();
      if (run.sha256) args.push('--expect-session-sha256', run.sha256);
      const why = core.replayBegin(JSON.stringify(args));
      if (why) refuse('its journal: ' + why);
      return core;
    } catch (e) {
      core.delete();
      if (e instanceof LinkError) throw e;
      refuse('the core failed on it: ' + describe(e));
    }
  }

  // About budget steps more of the replay: { step, of, done, mismatch, error }.
  function continueRunReplay(core, budget) {
    return JSON.parse(core.replayContinue(budget));
  }

  // An exception's own words, or a sentence for one with none (a core's exception is a number).
  function describe(e) {
    if (e && typeof e.message === 'string' && e.message) return e.message;
    return 'an internal failure (' + String(e) + ')';
  }

  const api = { LinkError, decodeRunLink, beginRunReplay, continueRunReplay, describe };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else globalThis.SwarmLink = api;
}

// The run link's decoder and replay, as the worker opens a link (web/page/link.js over
// the core compiled by emscripten), fed links made by the core itself and mutated: the
// fields given other types and values, hostile file names, deep nesting, large counts,
// damaged bytes. Whatever the link holds, opening it ends in a refusal with a sentence
// (LinkError) or a replay that runs to its end or is cancelled; any other exception, a
// replay that goes backwards or past what it announced, or a core left unusable is a
// finding, saved under the findings folder as the fragment that made it.
//
//   usage: node --no-experimental-fetch fuzz/link_fuzz.js CORE_JS SECONDS CORPUS FINDINGS
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [coreJs, secondsText, corpusDir, findingsDir] = process.argv.slice(2);
const link = require(path.join(__dirname, '..', 'web', 'page', 'link.js'));
const SwarmCore = require(path.resolve(coreJs));

// A small generator of our own, seeded, so a run can be repeated (FUZZ_SEED).
let state = (Number(process.env.FUZZ_SEED) || Date.now()) >>> 0;
const seedUsed = state;
function rand() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(rand() * list.length)];
const int = (n) => Math.floor(rand() * n);

function base64url(bytes) {
  return Buffer.from(bytes).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
// The page deflates with CompressionStream('deflate-raw'): the same format as zlib's raw deflate.
const fragmentOf = async (text) => '#run=' + base64url(zlib.deflateRawSync(Buffer.from(text)));

const hostileNames = ['x\ntouch /tmp/PWNED\n#', '$(touch PWNED)', '`id`', '; rm -rf ~', "'", '"', '..', '.', '',
  'a/b', 'a\\b', '\u0001\u001b[2J', 'n'.repeat(4096), '__proto__', 'constructor', 'agents.txt', 'é.txt'];
const oddValues = () => pick([0, -100, 1, 16384, 16385, 1000000, 2 ** 32, -1, 1.5, NaN, 'wide', '900', null, true,
  [], {}, [[[[[]]]]], 9714496, 'x'.repeat(int(5000)), '0'.repeat(64), 'f'.repeat(63)]);
const options = ['--steps', '--run', '--pass', '--pump', '--control', '--set', '--load', '--load-partial',
  '--load-session', '--gesture', '--key', '--menu', '--cursor', '--expect-session-sha256', '--frobnicate'];
const counts = () => pick(['0', '1', '3', '17', '-1', '2147483647', '99999', '100001', '1e3', ' 5', 'x', '']);
const controls = () => pick(['TrackBarPopulation=40', 'TrackBarPopulation=700', 'RadioGroupRules=7', 'RadioGroupRules=99',
  'RadioGroupSpace=2', 'ButtonRun', 'ButtonStop', 'ButtonStep', 'RadioGroupAuto=1', 'EditFocus=' + pick(hostileNames),
  'NoSuchControl=1', 'Panel1', 'ButtonOpenPopulation']);

function randomEntry(files) {
  const o = pick(options);
  const value = o === '--control' ? controls() : o.startsWith('--load') ? pick([...Object.keys(files), ...hostileNames])
    : o === '--set' ? pick(['WorldWidth=16384', 'Population=5', 'x', 'RuleIndex=3']) : counts();
  const entry = o === '--pump' ? ['--pump', counts(), pick(options), counts()] : [o, value];
  return rand() < 0.1 ? entry.slice(0, int(entry.length)) : entry;
}

// One link changed in one or a few ways, as JSON text.
function mutate(run) {
  const r = JSON.parse(JSON.stringify(run));
  for (let n = 1 + int(3); n > 0; n--) {
    switch (int(9)) {
      case 0: r[pick(['v', 'seed', 'width', 'height', 'sha256', 'journal', 'files', 'files64', 'extra'])] = oddValues(); break;
      case 1: r.journal = Array.isArray(r.journal) ? r.journal : [];
        r.journal.splice(int(r.journal.length + 1), 0, randomEntry(r.files || {})); break;
      case 2: if (Array.isArray(r.journal) && r.journal.length) r.journal.splice(int(r.journal.length), 1); break;
      case 3: if (Array.isArray(r.journal) && r.journal.length) {
        const e = r.journal[int(r.journal.length)];
        if (Array.isArray(e) && e.length) e[int(e.length)] = rand() < 0.5 ? oddValues() : counts();
      } break;
      case 4: { r.files = r.files && typeof r.files === 'object' ? r.files : {};
        const name = pick(hostileNames);
        r.files[name] = rand() < 0.2 ? oddValues() : 'text';
        if (rand() < 0.5) (r.journal = Array.isArray(r.journal) ? r.journal : []).push([pick(['--load', '--load-partial', '--load-session']), name]);
      } break;
      case 5: r.files64 = { [pick(hostileNames)]: pick(['AAAA', 'A', '!!!!', base64url(Buffer.from('12\r\n')), 5]) }; break;
      case 6: delete r[pick(['v', 'seed', 'width', 'height', 'sha256', 'journal', 'files'])]; break;
      case 7: r.width = pick([1, 2, 33, 321]); r.height = pick([1, 2, 17, 240]); break;
      default: r.sha256 = rand() < 0.5 ? undefined : '0'.repeat(64);
    }
  }
  let text = JSON.stringify(r);
  if (rand() < 0.15) {
    // Bytes changed in the text itself: brackets, quotes, a cut, deep nesting.
    const at = int(text.length + 1);
    text = pick([
      () => text.slice(0, at) + pick(['[', ']', '{', '"', '\\', '\u0000', ',', '1e999']) + text.slice(at),
      () => text.slice(0, at),
      () => '['.repeat(1 + int(20000)) + text,
      () => text.slice(0, at) + '[[[[[[[[[[[[0]]]]]]]]]]]]' + text.slice(at),
    ])();
  }
  return text;
}

// The fragment mangled after encoding: characters outside base64url, a cut, a swap.
function mangle(fragment) {
  const at = 5 + int(Math.max(1, fragment.length - 5));
  return pick([
    () => fragment.slice(0, at),
    () => fragment.slice(0, at) + pick(['+', '/', '=', '%', ' ', 'A', '-']) + fragment.slice(at + 1),
    () => fragment.replace('#run=', pick(['#', '#run', '#Run=', 'run=', '#run=='])),
    () => fragment + fragment.slice(5, at),
  ])();
}

class Finding extends Error {}

// Opens a link as the worker does, slice by slice; a replay running long is cancelled.
async function open(Module, fragment) {
  let run;
  try {
    run = await link.decodeRunLink(Module, fragment);
  } catch (e) {
    if (e instanceof link.LinkError && e.message) return 'refused';
    throw new Finding('the decoder threw something other than a refusal: ' + (e && e.stack || e));
  }
  let core;
  try {
    core = link.beginRunReplay(Module, run);
  } catch (e) {
    if (e instanceof link.LinkError && e.message) return 'refused';
    throw new Finding('beginning the replay threw something other than a refusal: ' + (e && e.stack || e));
  }
  try {
    const until = Date.now() + 1500;
    let last = -1, p;
    do {
      p = link.continueRunReplay(core, 50);
      if (!(p.step >= last && p.step <= p.of)) throw new Finding(`the replay went from step ${last} to ${p.step} of ${p.of}`);
      last = p.step;
    } while (!p.done && Date.now() < until);
    // Whatever happened, the core still answers.
    JSON.parse(core.takeState());
    core.command('ButtonStep', false, '', 0, 0, 0, '');
    return p.done ? (p.error ? 'failed' : 'replayed') : 'cancelled';
  } catch (e) {
    if (e instanceof Finding) throw e;
    throw new Finding('the replay threw: ' + (e && e.stack || e));
  } finally {
    core.delete();
  }
}

// Links the core itself makes: the seeds the mutations start from.
function seedRuns(Module) {
  const runs = [];
  for (const file of fs.existsSync(corpusDir) ? fs.readdirSync(corpusDir) : []) {
    try { runs.push(JSON.parse(fs.readFileSync(path.join(corpusDir, file), 'utf8'))); } catch { /* not a seed */ }
  }
  const core = new Module.Core(9, 160, 120);
  core.command('TrackBarPopulation', true, '30', 0, 0, 0, '');
  core.command('ButtonStep', false, '', 0, 0, 0, '');
  const saved = core.savePopulation();
  const population = Buffer.from(saved.bytes).toString('latin1');
  core.openPopulation(population, 'agents.txt');
  core.command('RadioGroupRules', true, '7', 0, 0, 0, '');
  for (let k = 0; k < 5; k++) core.command('ButtonStep', false, '', 0, 0, 0, '');
  runs.push({ v: 1, seed: 9, width: 160, height: 120, journal: JSON.parse(core.journal()), sha256: core.sessionSha256(),
    files: { 'agents.txt': population }, files64: {} });
  core.delete();
  return runs;
}

(async () => {
  const Module = await SwarmCore({ print: () => {}, printErr: () => {} });
  const seconds = Number(secondsText) || 30;
  const runs = seedRuns(Module);
  const tally = { refused: 0, replayed: 0, failed: 0, cancelled: 0 };
  const end = Date.now() + seconds * 1000;
  let n = 0;
  fs.mkdirSync(findingsDir, { recursive: true });
  while (Date.now() < end) {
    const base = pick(runs);
    let fragment = await fragmentOf(rand() < 0.05 ? JSON.stringify(base) : mutate(base));
    if (rand() < 0.1) fragment = mangle(fragment);
    n++;
    try {
      tally[await open(Module, fragment)]++;
    } catch (e) {
      const file = path.join(findingsDir, `link-${seedUsed}-${n}.txt`);
      fs.writeFileSync(file, fragment);
      console.log(`link: finding after ${n} links (FUZZ_SEED=${seedUsed}), saved in ${file}:\n${e.message}`);
      process.exit(1);
    }
  }
  console.log(`link: ${n} links in ${seconds} s (FUZZ_SEED=${seedUsed}): ${JSON.stringify(tally)}`);
})().catch((e) => {
  console.log('link: the fuzzer itself failed: ' + (e && e.stack || e));
  process.exit(2);
});

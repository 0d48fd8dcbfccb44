// What the musicians play: a small built-in instrument through Web Audio (an
// oscillator and an envelope per note, the colour of the sound by the General MIDI
// program of its channel), or a Web MIDI output the person chose and allowed.

// The waveform, attack, decay and the level it decays to, for a General MIDI program.
export function voiceFor(program) {
  const p = Number(program) | 0;
  if (p >= 8 && p <= 15) return { wave: 'sine', attack: 0.002, decay: 0.6, sustain: 0, release: 0.3 };   // music box, glockenspiel
  if (p >= 0 && p <= 7) return { wave: 'triangle', attack: 0.004, decay: 0.9, sustain: 0.25, release: 0.4 }; // pianos, Rhodes
  if (p >= 64 && p <= 79 || p >= 120) return { wave: 'sawtooth', attack: 0.08, decay: 0.3, sustain: 0.5, release: 0.3 }; // reeds, pipes, breath
  return { wave: 'square', attack: 0.01, decay: 0.4, sustain: 0.3, release: 0.3 };
}

export function noteHz(note) {
  return 440 * Math.pow(2, (note - 69) / 12);
}

export class Sound {
  constructor() {
    this.ctx = null;
    this.voices = new Map();     // "channel:note" -> { osc, gain, v }
    this.programs = new Map();   // channel -> program last sent to the MIDI output
    this.midi = null;            // MIDIAccess, once allowed
    this.output = null;          // the chosen MIDI output; null: the built-in instrument
    this.AudioContext = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  }

  // Browsers keep sound off until the person acts on the page; the first click or key starts it.
  unlock() {
    if (!this.AudioContext) return;
    if (!this.ctx) {
      try {
        this.ctx = new this.AudioContext();
        this.master = this.ctx.createGain();
        this.master.gain.value = 0.25;
        this.master.connect(this.ctx.destination);
      } catch (e) {
        this.failure = String(e.message ?? e);
        this.ctx = null;
        return;
      }
    }
    if (this.ctx.state === 'suspended') this.ctx.resume();
  }

  // Why no sound comes out now, or '' when it does.
  problem() {
    if (this.output) return '';
    if (!this.AudioContext) return 'This browser offers no Web Audio, and no MIDI output is chosen.';
    if (this.failure) return 'Web Audio could not start: ' + this.failure;
    if (!this.ctx || this.ctx.state !== 'running') return 'The browser keeps sound off until you click or press a key on the page.';
    return '';
  }

  play(notes) {
    for (const n of notes) {
      if (this.output) this.sendMidi(n);
      else this.playBuiltIn(n);
    }
  }

  sendMidi({ channel = 0, note, velocity = 100, program, on }) {
    const ch = channel & 15;
    try {
      if (on && program !== undefined && this.programs.get(ch) !== program) {
        this.programs.set(ch, program);
        this.output.send([0xc0 | ch, program & 127]);
      }
      this.output.send(on ? [0x90 | ch, note & 127, velocity & 127] : [0x80 | ch, note & 127, 0]);
    } catch (e) {
      this.output = null;
      this.failure = 'The MIDI output failed: ' + (e.message ?? e);
    }
  }

  playBuiltIn({ channel = 0, note, velocity = 100, program = 0, on }) {
    if (!this.ctx || this.ctx.state !== 'running') return;
    const key = channel + ':' + note;
    const now = this.ctx.currentTime;
    const old = this.voices.get(key);
    if (old) {
      this.release(old, now);
      this.voices.delete(key);
    }
    if (!on || velocity === 0) return;
    const v = voiceFor(program);
    const osc = this.ctx.createOscillator();
    const gain = this.ctx.createGain();
    osc.type = v.wave;
    osc.frequency.value = noteHz(note);
    const peak = Math.max(0.01, Math.min(1, velocity / 127));
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(peak, now + v.attack);
    gain.gain.setTargetAtTime(peak * v.sustain, now + v.attack, v.decay / 3);
    osc.connect(gain).connect(this.master);
    osc.start(now);
    const voice = { osc, gain, v };
    this.voices.set(key, voice);
    // A note never let go still ends.
    osc.stop(now + 4);
    osc.onended = () => { if (this.voices.get(key) === voice) this.voices.delete(key); };
  }

  release(voice, now) {
    voice.gain.gain.cancelScheduledValues(now);
    voice.gain.gain.setValueAtTime(voice.gain.gain.value, now);
    voice.gain.gain.setTargetAtTime(0, now, voice.v.release / 3);
    try { voice.osc.stop(now + voice.v.release + 0.05); } catch { /* already stopping */ }
  }

  // Asks the browser for its MIDI outputs (it asks the person); [] when it offers none.
  async midiOutputs() {
    if (!navigator.requestMIDIAccess) return [];
    if (!this.midi) {
      try {
        this.midi = await navigator.requestMIDIAccess();
      } catch {
        return [];
      }
    }
    return [...this.midi.outputs.values()];
  }

  choose(output) {
    this.allOff();
    this.output = output;
    this.programs.clear();
    this.failure = '';
  }

  allOff() {
    if (this.output) {
      for (let ch = 0; ch < 16; ch++) try { this.output.send([0xb0 | ch, 123, 0]); } catch { /* gone */ }
    }
    if (this.ctx) for (const v of this.voices.values()) this.release(v, this.ctx.currentTime);
    this.voices.clear();
  }
}

// Files through the browser: a picker to open, a download to save, the display
// as a PNG, a WebM recording of it, and the link that replays the run.

// Saves the bytes under that name through the browser's download.
export function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// The file the person picks, { bytes, name }; null when the picker is closed without one.
export function pickFile(accept) {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    document.body.appendChild(input);
    let done = false;
    const finish = (v) => { if (!done) { done = true; input.remove(); resolve(v); } };
    input.addEventListener('change', async () => {
      const f = input.files?.[0];
      finish(f ? { bytes: new Uint8Array(await f.arrayBuffer()), name: f.name } : null);
    });
    input.addEventListener('cancel', () => finish(null));
    input.click();
  });
}

// A name that says what the file holds and when it was made.
export function stampedName(stem, ext, now = new Date()) {
  const p = (n) => String(n).padStart(2, '0');
  return `${stem}-${now.getFullYear()}${p(now.getMonth() + 1)}${p(now.getDate())}-${p(now.getHours())}${p(now.getMinutes())}${p(now.getSeconds())}.${ext}`;
}

// The encodings tried in order: VP8 keeps up with a running world where VP9 (which
// compresses better) slows the page the most; plain WebM is whatever the browser has.
export const FILM_TYPES = ['video/webm;codecs=vp8', 'video/webm;codecs=vp9', 'video/webm'];

// The recording with its duration written in: MediaRecorder leaves it out, so players
// show no length and cannot seek. The fix is fix-webm-duration's (vendor/), when loaded.
export function withDuration(blob, ms) {
  const fix = globalThis.ysFixWebmDuration;
  if (typeof fix !== 'function' || !(ms > 0)) return Promise.resolve(blob);
  return new Promise((resolve) => {
    try {
      fix(blob, ms, resolve, { logger: false });
    } catch {
      resolve(blob);
    }
  });
}

// Records the canvas with the browser's MediaRecorder into a WebM.
export class Recorder {
  constructor(canvas) { this.canvas = canvas; this.rec = null; this.type = ''; }

  get recording() { return this.rec !== null; }

  // '' when started, else why not. types: the encodings to try, the first the browser has.
  start(fps = 30, types = FILM_TYPES) {
    if (!this.canvas.captureStream || typeof MediaRecorder === 'undefined') return 'This browser cannot record the display (no MediaRecorder).';
    const type = types.find((t) => MediaRecorder.isTypeSupported(t));
    if (!type) return 'This browser cannot record WebM video.';
    const chunks = [];
    this.type = type;
    this.rec = new MediaRecorder(this.canvas.captureStream(fps), { mimeType: type });
    this.rec.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
    this.done = new Promise((resolve) => { this.rec.onstop = () => resolve(new Blob(chunks, { type: 'video/webm' })); });
    this.startedAt = performance.now();
    this.rec.start(1000);
    return '';
  }

  // The recording as a WebM blob, its duration written in.
  async stop() {
    if (!this.rec) return null;
    this.rec.stop();
    this.rec = null;
    const ms = performance.now() - this.startedAt;
    return withDuration(await this.done, ms);
  }
}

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

// Records the canvas with the browser's MediaRecorder into a WebM.
export class Recorder {
  constructor(canvas) { this.canvas = canvas; this.rec = null; }

  get recording() { return this.rec !== null; }

  // '' when started, else why not.
  start(fps = 30) {
    if (!this.canvas.captureStream || typeof MediaRecorder === 'undefined') return 'This browser cannot record the display (no MediaRecorder).';
    const type = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'].find((t) => MediaRecorder.isTypeSupported(t));
    if (!type) return 'This browser cannot record WebM video.';
    const chunks = [];
    this.rec = new MediaRecorder(this.canvas.captureStream(fps), { mimeType: type });
    this.rec.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
    this.done = new Promise((resolve) => { this.rec.onstop = () => resolve(new Blob(chunks, { type: 'video/webm' })); });
    this.rec.start(1000);
    return '';
  }

  // The recording as a WebM blob.
  async stop() {
    if (!this.rec) return null;
    this.rec.stop();
    this.rec = null;
    return this.done;
  }
}

// The picture: the world's frames painted on the display, the overlay of obstacles and
// measure lines above it, both fitted to the window, and the pointer read back in the
// world's pixels.

// page.worldPoint and page.drawOverlay; the frames painted as they come.
export function setUpPicture(page) {
  const { display, overlay } = page;
  // The world fills the window as the desktop's fills the screen: drawn at its own size and
  // shown scaled to the window, larger or smaller, whole; the pointer is read back in the world's pixels.
  const fitDisplay = () => {
    if (!display.width || !display.height) return;
    const w = document.documentElement.clientWidth || innerWidth, h = document.documentElement.clientHeight || innerHeight;
    const scale = Math.min(w / display.width, h / display.height);
    for (const c of [display, overlay]) {
      c.style.width = Math.round(display.width * scale) + 'px';
      c.style.height = Math.round(display.height * scale) + 'px';
    }
  };
  window.addEventListener('resize', fitDisplay);
  page.worldPoint = (e) => {
    const sx = display.clientWidth ? display.width / display.clientWidth : 1;
    const sy = display.clientHeight ? display.height / display.clientHeight : 1;
    return { x: Math.round(e.offsetX * sx), y: Math.round(e.offsetY * sy) };
  };
  page.drawOverlay = overlayPainter(page);
  paintFrames(page, fitDisplay);
}

// Each frame painted at the next display refresh; one that came in before the last one
// was painted is passed over. page.drawn counts the frames painted.
function paintFrames(page, fitDisplay) {
  const { display, overlay, g } = page;
  let frame = null, queued = false, scratch = null;
  const draw = () => {
    queued = false;
    if (!frame) return;
    const f = frame;
    const { width, height, pixels } = f;
    frame = null;
    if (display.width !== width || display.height !== height) {
      display.width = overlay.width = width;
      display.height = overlay.height = height;
      fitDisplay();
    }
    let image;
    try {
      image = new ImageData(pixels, width, height);
    } catch {
      // Pixels in shared memory are copied out first.
      if (!scratch || scratch.length !== pixels.length) scratch = new Uint8ClampedArray(pixels.length);
      scratch.set(pixels);
      image = new ImageData(scratch, width, height);
    }
    g.putImageData(image, 0, 0);
    // Painted: the engine may use the frame's buffer again.
    f.release?.(true);
    page.drawn += 1;
    page.drawOverlay();
  };
  page.engine.onFrame((f) => {
    frame?.release?.(false);
    frame = f;
    if (!queued) { queued = true; requestAnimationFrame(draw); }
  });
}

// The obstacles stand above the agents and are never part of the bitmap; nor are the
// two white lines of the measure radius, drawn over each step's picture. The overlay
// is painted again only when what it shows changed, and hidden while it shows nothing,
// so that a frame costs the browser one picture, not two.
function overlayPainter(page) {
  const { overlay } = page;
  let overlayShows = null;
  return () => {
    const { measureRadius, obstacles } = page;
    const lines = measureRadius !== 0 && page.step > page.radiusSetAt;
    const shows = JSON.stringify([overlay.width, overlay.height, lines && measureRadius, obstacles]);
    if (shows === overlayShows) return;
    overlayShows = shows;
    overlay.hidden = !lines && !obstacles.some((b) => b.visible !== false);
    const o = overlay.getContext('2d');
    o.clearRect(0, 0, overlay.width, overlay.height);
    if (overlay.hidden) return;
    if (lines) {
      const mid = Math.floor(overlay.height / 2);
      o.fillStyle = '#fff';
      for (const y of [mid + measureRadius, mid - measureRadius]) o.fillRect(0, y, overlay.width + 1, 1);
    }
    for (const b of obstacles) {
      if (b.visible === false) continue;
      o.fillStyle = '#808080';
      o.strokeStyle = '#000';
      o.fillRect(b.left, b.top, b.width, b.height);
      o.strokeRect(b.left + 0.5, b.top + 0.5, b.width - 1, b.height - 1);
    }
  };
}

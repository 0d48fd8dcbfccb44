// What the core reports, taken into the page: the controls, whether a run goes on, the
// step, the title, the obstacles and the measure radius; the title and state line, and
// the rate counter of steps and frames a second.

// page.showTitle; the core's state followed and the rates counted each second.
export function setUpStatus(page) {
  const status = document.getElementById('title');
  page.showTitle = () => {
    document.title = page.title;
    status.textContent = `${page.title}   step ${page.step}   ${page.running ? 'running' : 'stopped'}`;
  };
  const rates = { engine: null };
  page.engine.onState((s) => takeState(page, s, rates));
  countRates(page, rates);
}

function takeState(page, s, rates) {
  if (s.controls) page.panel.apply(s.controls);
  if (typeof s.running === 'boolean') {
    if (page.running && !s.running) page.recheckUnsaved();
    page.running = s.running;
  }
  if (Number.isFinite(s.step)) page.step = s.step;
  if (s.title) page.title = s.title + (page.recorder.recording ? ' - Recording' : '');
  if (Number.isFinite(s.stepsPerSecond)) rates.engine = s;
  if (Array.isArray(s.obstacles)) page.obstacles = s.obstacles;
  const radius = s.controls?.TrackBarMeasureRadius?.value;
  if (radius !== undefined && Number(radius) !== page.measureRadius) {
    page.measureRadius = Number(radius) || 0;
    page.radiusSetAt = page.step;
  }
  if (s.closed) page.ended();
  page.showTitle();
  page.drawOverlay();
}

function countRates(page, rates) {
  const rate = document.getElementById('rate');
  let lastAt = performance.now(), lastStep = page.step, lastDrawn = 0;
  setInterval(() => {
    const now = performance.now(), secs = (now - lastAt) / 1000;
    // The page's own count: steps the core reported, pictures the page drew.
    const sps = page.step >= lastStep ? (page.step - lastStep) / secs : (rates.engine?.stepsPerSecond ?? 0);
    const fps = (page.drawn - lastDrawn) / secs;
    lastAt = now; lastStep = page.step; lastDrawn = page.drawn;
    rate.dataset.stepsPerSecond = sps.toFixed(1);
    rate.dataset.framesPerSecond = fps.toFixed(1);
    rate.textContent = `${sps.toFixed(0)} steps/s, ${fps.toFixed(0)} frames/s`;
  }, 1000);
}

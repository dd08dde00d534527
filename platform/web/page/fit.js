// The picture on every screen: as large as fits beside the bar, in a whole number of device pixels per
// picture pixel wherever that keeps three quarters of the largest size, with the bar below the picture or
// beside it, whichever leaves the larger picture. Full screen fits the whole screen by the same rule.
const pageFit = (() => {
'use strict';

const Width = 640;
const Height = 480;
// A whole factor of device pixels is sharp; it is taken while it keeps this share of the largest size.
const SharpShare = 0.75;
const Layouts = ['below', 'beside'];

let parts = null;  // { stage, bar, canvas }

// CSS pixels per picture pixel for a picture inside width x height CSS pixels at this device pixel ratio.
function pictureScale(width, height, ratio) {
  const largest = Math.max(0, Math.min(width / Width, height / Height));
  const whole = Math.floor(largest * ratio);
  return whole >= 1 && whole >= SharpShare * largest * ratio ? whole / ratio : largest;
}

// The room left to the picture with the bar in this layout; all of the stage when the bar is hidden.
function roomFor(layout) {
  const { stage, bar } = parts;
  stage.dataset.layout = layout;
  const room = { width: stage.clientWidth, height: stage.clientHeight };
  if (getComputedStyle(bar).display === 'none') return room;
  const box = bar.getBoundingClientRect();
  if (layout === 'beside') room.width -= box.width;
  else room.height -= box.height;
  return room;
}

// Sizes the picture and places the bar for the screen as it is now.
function refit() {
  if (!parts) return;
  const ratio = window.devicePixelRatio || 1;
  let best = null;
  for (const layout of Layouts) {
    const { width, height } = roomFor(layout);
    const scale = pictureScale(width, height, ratio);
    if (!best || scale > best.scale) best = { layout, scale };
  }
  parts.stage.dataset.layout = best.layout;
  parts.canvas.style.width = layoutLength(Width * best.scale);
  parts.canvas.style.height = layoutLength(Height * best.scale);
  alignToDevicePixels(ratio);
}

// Layout keeps lengths in 64ths of a CSS pixel: rounded up, a whole factor's size is never a device
// pixel short.
const layoutLength = (cssPixels) => Math.ceil(cssPixels * 64) / 64 + 'px';

// Centring may start the picture between two device pixels, which blurs its edges: the frame is moved by
// the fraction.
function alignToDevicePixels(ratio) {
  const frame = parts.canvas.parentElement;
  frame.style.left = frame.style.top = '0';
  const box = parts.canvas.getBoundingClientRect();
  const shift = (at) => (Math.round(at * ratio) - at * ratio) / ratio;
  frame.style.left = shift(box.left) + 'px';
  frame.style.top = shift(box.top) + 'px';
}

// Fits now and again whenever the window, the zoom, the screen's turn or full screen changes.
function start(stage, bar, canvas) {
  parts = { stage, bar, canvas };
  window.addEventListener('resize', refit);
  document.addEventListener('fullscreenchange', refit);
  if (screen.orientation) screen.orientation.addEventListener('change', refit);
  watchPixelRatio();
  refit();
}

// A window moved to a screen of another pixel ratio may not resize: the ratio's own change refits too.
function watchPixelRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener('change', () => {
    refit();
    watchPixelRatio();
  }, { once: true });
}

return { start, refit };
})();

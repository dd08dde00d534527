// The page's side of the browser backend: it records input for the game's next poll, keeps the clock
// (standing still while the tab is hidden), resumes the game's waits from timers, draws the frames the
// game presents at the browser's next frame, and shows loading, errors and the end of a run.
(() => {
'use strict';

const Width = 640;
const Height = 480;
// What the game reads from takeInput: kind and three values a record (InputKind in web_backend.cpp).
const InputWords = 4;
const Input = { MoveTo: 1, MoveBy: 2, Buttons: 3, Key: 4 };

const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const bar = document.getElementById('bar');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const playAgain = document.getElementById('play-again');
const lockPointer = document.getElementById('lock-pointer');
const context = canvas.getContext('2d', { alpha: false });

let started = false;  // the game has presented its first frame
let failed = false;
let runResult = null;

function showNotice(text, isError) {
  noticeText.textContent = text;
  notice.classList.toggle('error', Boolean(isError));
  notice.hidden = false;
}

function loadFailed(why) {
  if (failed) return;
  failed = true;
  playAgain.hidden = true;
  showNotice('Quillmere could not start: ' + why + '.', true);
}

// The clock: performance.now() with the hidden time taken out.
const clock = {
  hiddenAt: document.hidden ? performance.now() : null,
  hiddenTotal: 0,
  now() { return (this.hiddenAt === null ? performance.now() : this.hiddenAt) - this.hiddenTotal; },
};

// The one wait the game may be in: resumed from a timer when its time comes, or when input arrives
// for a wait that ends on input. Never from inside an input callback, and never while hidden.
const waiting = {
  sleeper: null,  // { until, wakeOnInput, wakeUp }
  timer: 0,
  start(until, wakeOnInput, wakeUp) {
    this.sleeper = { until, wakeOnInput, wakeUp };
    this.arm();
  },
  arm(immediately) {
    clearTimeout(this.timer);
    if (!this.sleeper || clock.hiddenAt !== null) return;
    const delay = immediately ? 0 : Math.max(0, Math.ceil(this.sleeper.until - clock.now()));
    this.timer = setTimeout(() => this.fire(), delay);
  },
  fire() {
    const s = this.sleeper;
    if (!s || clock.hiddenAt !== null) return;
    if (clock.now() < s.until && !(s.wakeOnInput && inputQueue.length)) {
      this.arm();
      return;
    }
    this.sleeper = null;
    s.wakeUp();
  },
  inputArrived() {
    if (this.sleeper && this.sleeper.wakeOnInput) this.arm(true);
  },
};

document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    if (clock.hiddenAt === null) clock.hiddenAt = performance.now();
    clearTimeout(waiting.timer);
    record(Input.Buttons, 0);
    return;
  }
  if (clock.hiddenAt !== null) clock.hiddenTotal += performance.now() - clock.hiddenAt;
  clock.hiddenAt = null;
  waiting.arm();
});

// Input, recorded in order for the game's next poll.
const inputQueue = [];
let buttons = 0;

function record(kind, a = 0, b = 0, c = 0) {
  if (page.inputOff) return;  // a walk plays: the game reads the walk's input, not the player's
  if (kind === Input.Buttons) {
    if (a === buttons) return;
    buttons = a;
  }
  inputQueue.push(kind, a, b, c);
  waiting.inputArrived();
}

function scale() { return Math.max(1, Math.round(canvas.getBoundingClientRect().width / Width)); }

// The pointer's place in the picture's own pixels; the kit clamps it into its range.
function recordPosition(event) {
  if (document.pointerLockElement === canvas) {
    record(Input.MoveBy, event.movementX, event.movementY, scale());
    return;
  }
  const r = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - r.left) * Width / r.width);
  const y = Math.floor((event.clientY - r.top) * Height / r.height);
  record(Input.MoveTo, x, y);
}

// A finger is the left button held where it touches; a mouse reports its own buttons.
function buttonsOf(event, ending) {
  if (event.pointerType === 'touch') return ending ? 0 : 1;
  return event.buttons & 7;
}

canvas.addEventListener('pointerdown', (event) => {
  event.preventDefault();
  canvas.focus();
  try {
    canvas.setPointerCapture(event.pointerId);
  } catch {
    // A pointer that is already up cannot be captured; its release is heard on the window anyway.
  }
  recordPosition(event);
  record(Input.Buttons, buttonsOf(event, false));
});
canvas.addEventListener('pointermove', (event) => {
  recordPosition(event);
  if (event.pointerType !== 'touch') record(Input.Buttons, event.buttons & 7);
});
// A release anywhere, the canvas's own or not, lets go of the button.
for (const type of ['pointerup', 'pointercancel']) {
  window.addEventListener(type, (event) => record(Input.Buttons, buttonsOf(event, true)));
}
window.addEventListener('blur', () => record(Input.Buttons, 0));
canvas.addEventListener('contextmenu', (event) => event.preventDefault());

// Keys: any plain key is a key for the key waits; F toggles full screen. Function keys and shortcuts
// stay the browser's.
window.addEventListener('keydown', (event) => {
  if (event.repeat || event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.key)) return;
  if (event.target instanceof HTMLButtonElement || event.target instanceof HTMLInputElement) return;
  event.preventDefault();
  if (event.key === 'f' || event.key === 'F') toggleFullScreen();
  record(Input.Key);
});

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  stage.requestFullscreen().then(() => {
    if (lockPointer.checked) canvas.requestPointerLock();
  }, () => {});
}

// The picture: the largest whole factor of 640 x 480 that fits beside the bar.
function fit() {
  const full = document.fullscreenElement === stage;
  const height = window.innerHeight - (full ? 0 : bar.offsetHeight);
  const factor = Math.max(1, Math.floor(Math.min(window.innerWidth / Width, height / Height)));
  canvas.style.width = Width * factor + 'px';
  canvas.style.height = Height * factor + 'px';
}
window.addEventListener('resize', fit);
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && document.pointerLockElement) document.exitPointerLock();
  fit();
});
fit();

// Frames: the newest one presented is drawn at the browser's next frame.
const frames = { address: 0, pending: false, image: null };

function drawFrame() {
  frames.pending = false;
  const buffer = Module.HEAPU8.buffer;
  if (!frames.image || frames.image.data.buffer !== buffer || frames.image.address !== frames.address) {
    frames.image = new ImageData(new Uint8ClampedArray(buffer, frames.address, Width * Height * 4), Width, Height);
    frames.image.address = frames.address;
  }
  context.putImageData(frames.image, 0, 0);
  if (!started) {
    started = true;
    performance.mark('quillmere-first-frame');
    if (!failed) notice.hidden = true;
  }
}

document.getElementById('full-screen').addEventListener('click', toggleFullScreen);
function download(blob, suffix) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = 'quillmere-' + new Date().toISOString().replace(/[:.]/g, '-') + suffix;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

document.getElementById('save-picture').addEventListener('click', () => {
  canvas.toBlob((blob) => download(blob, '.png'), 'image/png');
});
document.getElementById('save-session').addEventListener('click', () => {
  const script = window.quillmere.session();
  if (script !== null) download(new Blob([script], { type: 'text/plain' }), '-session.txt');
});

const EndTexts = {
  gesture: 'The run ended with the exit gesture.',
  options: 'The run ended from Options.',
  'check-failed': 'The run ended at a failed check.',
};

// What the game's side of the backend calls (through EM_JS).
const page = {
  now: () => clock.now(),
  takeInput(address, capacity) {
    const count = Math.min(capacity, inputQueue.length / InputWords);
    Module.HEAP32.set(inputQueue.splice(0, count * InputWords), address >> 2);
    return count;
  },
  sleep: (forMs, wakeOnInput, wakeUp) => waiting.start(clock.now() + forMs, wakeOnInput, wakeUp),
  present(address) {
    frames.address = address;
    if (!frames.pending) {
      frames.pending = true;
      requestAnimationFrame(drawFrame);
    }
  },
  line(text, isError) { (isError ? console.error : console.log)(text); },
  runEnded(end, status, message) {
    runResult = { end, status, message };
    showNotice(end === 'error' ? message : EndTexts[end] || end, end === 'error');
    playAgain.hidden = false;
    playAgain.focus();
  },
  waitForPlayAgain(wakeUp) {
    playAgain.onclick = () => {
      playAgain.onclick = null;
      playAgain.hidden = true;
      notice.hidden = true;
      runResult = null;
      inputQueue.length = 0;
      buttons = 0;
      canvas.focus();
      setTimeout(wakeUp, 0);
    };
  },
};

window.Module = {
  page,
  canvas,
  setStatus(text) {
    if (started || failed || !text) return;
    const progress = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
    showNotice(progress ? 'Loading Quillmere... ' + Math.round(100 * progress[1] / progress[2]) + ' %'
                        : 'Loading Quillmere...');
  },
  onAbort(what) {
    const message = 'quillmere: ' + what;
    if (!started) loadFailed(String(what));
    else runAborted(message);
  },
};

function runAborted(message) {
  runResult = { end: 'error', status: 1, message };
  showNotice(message, true);
}

// Anything thrown before the game runs (the data package not found, a broken download) ends the loading;
// anything thrown out of the game later (a trap in the WebAssembly) ends the run.
window.addEventListener('error', (event) => {
  const what = event.message || 'an error in the page';
  if (!started) loadFailed(what);
  else if (!runResult) runAborted('quillmere: ' + what);
});
if (typeof WebAssembly !== 'object') loadFailed('this browser has no WebAssembly');

window.quillmereLoadFailed = loadFailed;

// For players' bug reports and for tests.
window.quillmere = {
  world() {
    if (!Module._quillmereWorldJson || !Module.HEAPU8) return null;
    return JSON.parse(Module.UTF8ToString(Module._quillmereWorldJson()));
  },
  result: () => runResult,
  // The run so far as a replay script.
  session() {
    if (!Module._quillmereSessionScript || !Module.HEAPU8) return null;
    return Module.UTF8ToString(Module._quillmereSessionScript());
  },
};
})();

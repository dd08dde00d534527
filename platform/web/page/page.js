// The page's side of the browser backend: it records input for the game's next poll, keeps the clock
// (standing still while the tab is hidden), resumes the game's waits from timers, draws the frames the
// game presents, and shows loading, errors and the end of a run. The picture's fit is fit.js's, the
// pointer's pointer.js's, and the loading of the game's files load.js's.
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
const fullScreen = document.getElementById('full-screen');
const help = document.getElementById('help');
// The canvas is written by putImageData alone and read back by Save picture: it is kept in memory
// (willReadFrequently), and a picture drawn on it goes to the screen without waiting for the page's next
// frame (desynchronized), so a cursor's blink is not a pass of style, layout, paint and compositing.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true, willReadFrequently: true });

let started = false;  // the game has presented its first frame
let failed = false;
let runResult = null;

function showNotice(text, isError) {
  noticeText.textContent = text;
  notice.classList.toggle('error', Boolean(isError));
  notice.hidden = false;
}

// The loading ends in one sentence, the page's own words (index.html shows it).
function loadFailed(sentence) {
  if (failed) return;
  failed = true;
  playAgain.hidden = true;
  window.pageLoad.stopLoading(sentence);
}
const StartupStopped = 'Quillmere stopped while starting; reload the page, and if it happens again, build the ' +
                       'page again with make web.';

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
    const s = this.sleeper;
    if (!s || clock.hiddenAt !== null) return;
    const due = immediately || (s.wakeOnInput && inputQueue.length > 0);
    // A wait with no deadline (until Infinity) ends on input alone: no timer at all until then.
    if (!due && s.until === Infinity) return;
    const delay = due ? 0 : Math.max(0, Math.ceil(s.until - clock.now()));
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
  // The game asked to end its run goes on at once (from a timer) to see that.
  wakeNow() {
    const s = this.sleeper;
    if (!s) return;
    this.sleeper = null;
    clearTimeout(this.timer);
    setTimeout(s.wakeUp, 0);
  },
};

// Hiding lets go of the buttons, and the clock stops once the game has read that, so that its last step
// is taken as the tab hides and not when it comes back (or after a moment, when the game reads nothing).
const hiding = {
  pending: false,
  timer: 0,
  begin() {
    this.pending = true;
    pagePointer.release();
    this.timer = setTimeout(() => this.stopClock(), 100);
    if (!inputQueue.length) this.stopClock();
  },
  inputTaken() {
    if (this.pending && !inputQueue.length) this.stopClock();
  },
  stopClock() {
    this.cancel();
    if (clock.hiddenAt === null) clock.hiddenAt = performance.now();
    clearTimeout(waiting.timer);
  },
  cancel() {
    this.pending = false;
    clearTimeout(this.timer);
  },
};

document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    hiding.begin();
    return;
  }
  hiding.cancel();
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

pagePointer.start(canvas, stage, {
  moveTo: (x, y) => record(Input.MoveTo, x, y),
  moveBy: (dx, dy, scale) => record(Input.MoveBy, dx, dy, scale),
  buttons: (mask) => record(Input.Buttons, mask),
});
window.addEventListener('blur', () => pagePointer.release());

// Keys: any plain key is a key for the key waits; F toggles full screen. Tab moves between the canvas and
// the controls, a control keeps the keys that press it, and function keys and shortcuts stay the
// browser's.
const isControl = (target) => target instanceof HTMLButtonElement || target instanceof HTMLInputElement;
window.addEventListener('keydown', (event) => {
  if (event.repeat || event.ctrlKey || event.altKey || event.metaKey || /^F\d+$/.test(event.key)) return;
  if (event.key === 'Tab' || isControl(event.target) && (event.key === 'Enter' || event.key === ' ')) return;
  event.preventDefault();
  if (event.key === 'f' || event.key === 'F') toggleFullScreen();
  record(Input.Key);
});

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  stage.requestFullscreen().catch(() => {});
}

// Frames: one presented is drawn at once, only the lines that changed since the one drawn before (lines
// top..bottom - 1); those presented quicker than FrameMs after the last one drawn (a walk played fast) wait
// for the browser's next frame, where the newest is drawn.
const FrameMs = 8;
const frames = { address: 0, pending: false, image: null, top: 0, bottom: Height, drawnAt: -Infinity };

function drawFrame() {
  frames.pending = false;
  frames.drawnAt = performance.now();
  const buffer = Module.HEAPU8.buffer;
  if (!frames.image || frames.image.data.buffer !== buffer || frames.image.address !== frames.address) {
    frames.image = new ImageData(new Uint8ClampedArray(buffer, frames.address, Width * Height * 4), Width, Height);
    frames.image.address = frames.address;
  }
  context.putImageData(frames.image, 0, 0, 0, frames.top, Width, frames.bottom - frames.top);
  if (!started) {
    started = true;
    performance.mark('quillmere-first-frame');
    if (!failed) {
      notice.hidden = true;
      for (const control of bar.querySelectorAll('button')) control.disabled = false;
    }
  }
}

if (document.fullscreenEnabled) fullScreen.addEventListener('click', toggleFullScreen);
else fullScreen.hidden = true;
// Whether the pointer lock took is said where the help is, which comes back once the lock is gone.
const helpText = help.textContent;
pagePointer.offerLock(document.getElementById('lock-pointer'), (text) => {
  help.textContent = text || helpText;
  pageFit.refit();
});
// A pressed button hands the keys back to the game.
bar.addEventListener('click', (event) => {
  if (event.target.closest('button')) canvas.focus();
});
// Once the bar holds what this browser can do.
pageFit.start(stage, bar, canvas);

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
    hiding.inputTaken();
    return count;
  },
  // A negative time: until input, however long that is.
  sleep: (forMs, wakeOnInput, wakeUp) => waiting.start(forMs < 0 ? Infinity : clock.now() + forMs, wakeOnInput, wakeUp),
  present(address, first, count) {
    // Given no lines, the picture is new as a whole.
    const whole = count === undefined || !frames.image || frames.address !== address;
    const top = whole ? 0 : first;
    const bottom = whole ? Height : first + count;
    frames.address = address;
    if (frames.pending) {
      frames.top = Math.min(frames.top, top);
      frames.bottom = Math.max(frames.bottom, bottom);
      return;
    }
    frames.top = top;
    frames.bottom = bottom;
    if (performance.now() - frames.drawnAt >= FrameMs) {
      drawFrame();
      return;
    }
    frames.pending = true;
    requestAnimationFrame(drawFrame);
  },
  line(text, isError) { (isError ? console.error : console.log)(text); },
  runEnded(end, status, message) {
    runResult = { end, status, message };
    showNotice(end === 'error' ? message : EndTexts[end] || end, end === 'error');
    playAgain.hidden = false;
    playAgain.focus();
  },
  // The first run waits for the world the page's address names (world.js), if it names one.
  waitForFirstWorld(wakeUp) {
    Promise.resolve(pageGame.firstWorld()).finally(() => setTimeout(wakeUp, 0));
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
  onAbort(what) {
    const message = 'quillmere: ' + what;
    if (!started) {
      console.error(message);
      loadFailed(StartupStopped);
    } else {
      runAborted(message);
    }
  },
};

function runAborted(message) {
  runResult = { end: 'error', status: 1, message };
  showNotice(message, true);
}

// Anything thrown before the game runs (the data package not found, a broken download) ends the loading;
// anything thrown out of the game later (a trap in the WebAssembly) ends the run.
window.addEventListener('error', (event) => {
  if (!started) loadFailed(pageLoader.sentenceFor(event) || StartupStopped);
  else if (!runResult) runAborted('quillmere: ' + (event.message || 'an error in the page'));
});
window.addEventListener('unhandledrejection', (event) => {
  if (!started) loadFailed(StartupStopped);
  else if (!runResult) runAborted('quillmere: ' + (event.reason && event.reason.message || event.reason));
});

// What world.js plays worlds through: the data folder `root` in the game's file system, from a new run that
// replaces the one in progress (or the wait for "Play again").
Object.assign(pageGame, {
  playWorld(root) {
    const text = Module.allocateUTF8(root);
    const wasPlaying = Module._quillmerePlayWorld(text);
    Module._free(text);
    if (wasPlaying) waiting.wakeNow();
    else if (playAgain.onclick) playAgain.onclick();
  },
  // The game's main is running (it may still wait for its first world).
  ready: () => Boolean(Module.calledRun) && !failed,
});

// For players' bug reports and for tests.
window.quillmere = {
  world() {
    if (!Module._quillmereWorldJson || !Module.HEAPU8) return null;
    return JSON.parse(Module.UTF8ToString(Module._quillmereWorldJson()));
  },
  result: () => runResult,
  started: () => started,
  // The run so far as a replay script.
  session() {
    if (!Module._quillmereSessionScript || !Module.HEAPU8) return null;
    return Module.UTF8ToString(Module._quillmereSessionScript());
  },
};

// The page's style sheet ends with a rule that shows it arrived whole.
if (!getComputedStyle(document.documentElement).getPropertyValue('--page-css-whole')) {
  loadFailed('Quillmere could not start: the page\'s file page.css arrived damaged or cut short; reload the page.');
}
if (!window.pageLoad.failed) {
  pageLoader.start(Module, {
    progress: (share) => {
      if (!started && !failed) showNotice('Loading Quillmere... ' + Math.round(100 * share) + ' %');
    },
    failed: loadFailed,
  });
}
})();

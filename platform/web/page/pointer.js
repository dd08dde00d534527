// The mouse and the fingers as the game's pointer. The pointer that presses on the canvas (or on the
// margin around it) owns it until its last button or its finger lifts, and no other pointer changes
// anything meanwhile; a mouse that leaves the canvas leaves the game's pointer on the edge it left by
// (past a corner, in the corner, where a press is the exit gesture); with the pointer locked the mouse
// moves it by motion.
const pagePointer = (() => {
'use strict';

const Width = 640;
const Height = 480;
const ButtonBits = 7;

let canvas = null;
let sink = null;   // { moveTo(x, y), moveBy(dx, dy, scale), buttons(mask) }
let owner = null;  // the pointerId that pressed on the canvas, while anything of it is down
let held = 0;      // the buttons the game was last told
// Buttons the page let go of (a hidden tab, a lost focus) that are still physically down, and whose.
const ignored = { pointerId: null, buttons: 0 };

const clamp = (value, low, high) => Math.min(Math.max(value, low), high);
const locked = () => document.pointerLockElement === canvas;

// The game's pointer under the event's place, on the canvas's nearest edge when outside it.
function place(event) {
  const box = canvas.getBoundingClientRect();
  if (locked()) {
    sink.moveBy(event.movementX, event.movementY, Math.max(1, Math.round(box.width / Width)));
    return;
  }
  sink.moveTo(clamp(Math.floor((event.clientX - box.left) * Width / box.width), 0, Width - 1),
              clamp(Math.floor((event.clientY - box.top) * Height / box.height), 0, Height - 1));
}

// Every event says which buttons are still down: one let go of by the page counts again once it is up.
function stillIgnored(event) {
  if (event.pointerId !== ignored.pointerId) return 0;
  ignored.buttons &= event.buttons;
  return ignored.buttons;
}

function press(event) {
  const down = event.buttons & ButtonBits;
  held = down & ~stillIgnored(event);
  sink.buttons(held);
  if (!down) owner = null;
}

function pressed(event) {
  stillIgnored(event);
  if (owner !== null && event.pointerId !== owner) return;
  event.preventDefault();
  owner = event.pointerId;
  canvas.focus();
  try {
    canvas.setPointerCapture(event.pointerId);
  } catch {
    // A pointer that is already up cannot be captured; its release is heard on the window anyway.
  }
  place(event);
  press(event);
}

// Moves: the owner's, or a mouse's or a pen's hovering while nothing owns the pointer.
function moved(event) {
  stillIgnored(event);
  if (owner === null ? event.pointerType === 'touch' : event.pointerId !== owner) return;
  place(event);
  if (owner !== null) press(event);
}

function lifted(event) {
  stillIgnored(event);
  if (event.pointerId !== owner) return;
  place(event);
  press(event);
}

// Hiding the tab or leaving the window lets go of every button; one still held counts only once pressed
// again.
function release() {
  if (held) Object.assign(ignored, { pointerId: owner, buttons: held });
  held = 0;
  owner = null;
  sink.buttons(0);
}

// Presses on the canvas and on the margin (the stage's own background) are the game's; those on the
// page's controls are not.
function start(theCanvas, margin, theSink) {
  canvas = theCanvas;
  sink = theSink;
  const isGames = (event) => event.target === canvas || event.target === margin;
  margin.addEventListener('pointerdown', (event) => {
    if (isGames(event)) pressed(event);
  });
  margin.addEventListener('contextmenu', (event) => {
    if (isGames(event)) event.preventDefault();
  });
  window.addEventListener('pointermove', moved);
  // Leaving the window: the place it was left at counts, so a fling past a corner reaches the corner.
  document.addEventListener('pointerout', (event) => {
    if (!event.relatedTarget) moved(event);
  });
  for (const type of ['pointerup', 'pointercancel']) window.addEventListener(type, lifted);
  // Neither a finger's scroll nor its zoom starts on the canvas.
  canvas.addEventListener('touchstart', (event) => event.preventDefault(), { passive: false });
}

// Pointer lock, asked for from within the click that asks for it. Where no mouse can use it, the option
// is taken away. say(text) tells the player whether it took.
function offerLock(button, say) {
  if (!('requestPointerLock' in canvas) || !matchMedia('(any-pointer: fine)').matches) {
    button.hidden = true;
    return;
  }
  button.addEventListener('click', () => {
    try {
      const request = canvas.requestPointerLock();
      if (request && request.catch) request.catch(() => {});
    } catch {
      say('The browser did not lock the pointer.');
    }
  });
  document.addEventListener('pointerlockchange', () => {
    say(locked() ? 'The pointer is locked: the mouse moves it by motion; Escape lets it go.' : '');
  });
  document.addEventListener('pointerlockerror', () => say('The browser did not lock the pointer.'));
}

return { start, release, offerLock };
})();

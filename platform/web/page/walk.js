// Shared walks: the link (#walk= and the session's replay script, raw-DEFLATE compressed, in base64url
// without padding), a recording opened on the page, and the controls of a walk played on the canvas.
// A link is a stranger's text: it is read with a cap, and only the game's script reader acts on it.
(() => {
'use strict';

const WalkPrefix = '#walk=';
const WalkLimitBytes = 64 * 1024;  // the most a walk may unpack to
const Control = { Pause: 1, Step: 2, Speed: 3, Seek: 4 };

const Said = {
  notBase64: "This walk's link is damaged: it holds characters that are not base64url.",
  damaged: "This walk's link is damaged: its data is cut short or corrupted.",
  notText: "This walk's link is damaged: it does not unpack to text.",
  tooLarge: 'This walk unpacks to more than 64 KiB, more than the page plays.',
  noStreams: 'This browser cannot unpack walks (it has no DecompressionStream).',
};

class WalkError extends Error {}

const $ = (id) => document.getElementById(id);
const notice = $('notice');
const noticeText = $('notice-text');
const bar = $('walk-bar');
const timeBar = $('walk-time');

// The page's own address, without any walk.
const pageAddress = () => location.href.slice(0, location.href.length - location.hash.length);

function toBase64url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new WalkError(Said.notBase64);
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - text.length % 4) % 4));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function compress(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Unpacks at most WalkLimitBytes; reading stops as soon as the stream gives more.
async function inflate(bytes) {
  if (typeof DecompressionStream !== 'function') throw new WalkError(Said.noStreams);
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let total = 0;
  for (;;) {
    let chunk;
    try {
      chunk = await reader.read();
    } catch {
      throw new WalkError(Said.damaged);
    }
    if (chunk.done) break;
    total += chunk.value.length;
    if (total > WalkLimitBytes) {
      reader.cancel().catch(() => {});
      throw new WalkError(Said.tooLarge);
    }
    parts.push(chunk.value);
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(parts).arrayBuffer());
  } catch {
    throw new WalkError(Said.notText);
  }
}

async function linkOf(script) { return pageAddress() + WalkPrefix + toBase64url(await compress(script)); }

// The walk this page was opened with: { text } to play, { problem } when it cannot be read, or null.
const reading = location.hash.startsWith(WalkPrefix)
  ? Promise.resolve(location.hash.slice(WalkPrefix.length)).then((packed) => inflate(fromBase64url(packed)))
    .then((text) => ({ text }), (error) => ({ problem: error instanceof WalkError ? error.message : Said.damaged }))
  : Promise.resolve(null);

// The walk being played, and how its run ended.
const walk = { text: null, playing: false, result: null, endMs: 0, wakeUp: null, timer: 0 };

// The notice over the picture with the viewer's choices; each answer calls back once.
function ask(line, isError, answers) {
  noticeText.textContent = line;
  notice.classList.toggle('error', isError);
  for (const old of notice.querySelectorAll('.walk-answer')) old.remove();
  for (const [label, answer] of answers) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'walk-answer';
    button.textContent = label;
    button.onclick = () => {
      for (const old of notice.querySelectorAll('.walk-answer')) old.remove();
      notice.hidden = true;
      answer();
    };
    notice.append(button);
  }
  notice.hidden = false;
}

// The viewer would rather play: the game starts on the page as it is, without the walk.
function leaveWalk() { history.replaceState(null, '', pageAddress()); }

function control(what, value = 0) {
  if (!walk.playing) return;
  Module._quillmereWalkControl(what, value);
  // The run sleeps: it is woken from a timer (never from inside the event) to take the control at once.
  if (walk.wakeUp) {
    clearTimeout(walk.timer);
    walk.timer = setTimeout(resume, 0);
  }
  showState();
}

function resume() {
  const wakeUp = walk.wakeUp;
  walk.wakeUp = null;
  if (wakeUp) wakeUp();
}

function state() {
  const at = Module._quillmereWalkState();
  if (!at) return null;
  const v = Module.HEAPF64.subarray(at >> 3, (at >> 3) + 5);
  return { paused: v[0] === 1, speed: v[1], ms: v[2], retrace: v[3], seeking: v[4] === 1, ended: walk.result !== null };
}

const clockText = (ms) => {
  const seconds = Math.floor(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
};

function showState() {
  const s = state();
  if (!s) return;
  $('walk-pause').textContent = s.paused ? 'Go on' : 'Pause';
  for (const button of $('walk-speeds').children) {
    button.setAttribute('aria-pressed', String(Number(button.dataset.speed) === s.speed));
  }
  if (document.activeElement !== timeBar || s.seeking) timeBar.value = String(s.ms);
  $('walk-clock').textContent = `${clockText(s.ms)} / ${clockText(walk.endMs)}`;
  if (s.seeking) $('walk-said').textContent = 'Seeking...';
  else if (walk.result) $('walk-said').textContent = `The walk ended: ${walk.result.end}.`;
  else $('walk-said').textContent = s.paused ? 'Paused.' : '';
}

function showStateEachFrame() {
  showState();
  requestAnimationFrame(showStateEachFrame);
}

// What the game's side of a walk calls (app/page_walk.cpp).
Module.walk = {
  whenRead(wakeUp) {
    reading.then((found) => {
      if (!found) return wakeUp(-1);
      if (found.problem) {
        return ask(found.problem, true, [['Play the game', () => { leaveWalk(); setTimeout(() => wakeUp(-1), 0); }]]);
      }
      walk.text = found.text;
      wakeUp(new TextEncoder().encode(found.text).length);
    });
  },
  take: () => walk.text,
  ask(line, canPlay, wakeUp) {
    const answers = [['Play the game', () => { leaveWalk(); walk.text = null; setTimeout(() => wakeUp(0), 0); }]];
    if (canPlay) answers.unshift(['Play it anyway', () => setTimeout(() => wakeUp(1), 0)]);
    ask(line, !canPlay, answers);
  },
  started(endMs) {
    walk.playing = true;
    walk.endMs = endMs;
    timeBar.max = String(endMs);
    Module.page.inputOff = true;
    // The walk holds the page: a world given now would play only after it, so none is offered.
    for (const id of ['help', 'play-world', 'play-world-folder', 'back-to-island']) if ($(id)) $(id).hidden = true;
    bar.hidden = false;
    pageFit.refit();
    requestAnimationFrame(showStateEachFrame);
  },
  sleep(ms, wakeUp) {
    walk.wakeUp = wakeUp;
    walk.timer = setTimeout(resume, Math.max(0, Math.ceil(ms)));
  },
  ended(end, status, message) {
    walk.result = { end, status, message };
  },
};

// The walk's buttons do not take the focus, so space stays the pause key after a click on one.
bar.addEventListener('mousedown', (event) => {
  if (event.target instanceof HTMLButtonElement) event.preventDefault();
});
$('walk-pause').addEventListener('click', () => control(Control.Pause));
$('walk-step').addEventListener('click', () => control(Control.Step));
for (const button of $('walk-speeds').children) {
  button.addEventListener('click', () => control(Control.Speed, Number(button.dataset.speed)));
}
function seek(ms) {
  walk.result = null;
  control(Control.Seek, ms);
}
$('walk-restart').addEventListener('click', () => seek(0));
timeBar.addEventListener('change', () => seek(Number(timeBar.value)));
$('walk-leave').addEventListener('click', () => {
  location.assign(pageAddress());
});

window.addEventListener('keydown', (event) => {
  if (!walk.playing || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.key === '.') control(Control.Step);
  else if (event.key === ' ' && !(event.target instanceof HTMLButtonElement)) control(Control.Pause);
  else return;
  event.preventDefault();
});

// Opening a recording does what opening its link does: the page goes to the link.
async function openRecording(file) {
  if (file.size > WalkLimitBytes) {
    ask(Said.tooLarge, true, [['Close', () => {}]]);
    return;
  }
  location.assign(await linkOf(await file.text()));
  location.reload();
}
// One recording chosen with "Play your own world" is a walk; the world's chooser never sees it.
$('world-files').addEventListener('change', (event) => {
  const files = event.target.files;
  if (files.length !== 1 || !pageGame.isWalkFile(files[0].name)) return;
  event.stopImmediatePropagation();
  const file = files[0];
  event.target.value = '';
  openRecording(file);
}, { capture: true });
// A drop of one recording is a walk; anything else dropped is a world (world.js).
window.addEventListener('drop', (event) => {
  const files = event.dataTransfer.files;
  if (files.length !== 1 || !pageGame.isWalkFile(files[0].name)) return;
  event.preventDefault();
  openRecording(files[0]);
});

// Copies the link, or shows it where the page may not copy.
$('share-walk').addEventListener('click', async () => {
  const link = await window.quillmere.shareLink();
  if (link === null) return;
  const box = $('share-box');
  const field = $('share-link');
  field.value = link;
  box.hidden = false;
  pageFit.refit();
  try {
    await navigator.clipboard.writeText(link);
    $('share-said').textContent = `Copied: ${link.length} characters.`;
  } catch {
    $('share-said').textContent = 'Copy the link above.';
    field.focus();
    field.select();
  }
});

// The session as the page plays it: the walk while one plays, else the game's own run.
const own = { session: window.quillmere.session, result: window.quillmere.result };
window.quillmere.session = () => (walk.playing ? walk.text : own.session());
window.quillmere.result = () => (walk.playing ? walk.result : own.result());
window.quillmere.shareLink = async () => {
  const script = window.quillmere.session();
  return script === null ? null : linkOf(script);
};
// For tests: the walk's controls as shown (null while no walk plays).
window.quillmere.walk = () => (walk.playing ? state() : null);
})();

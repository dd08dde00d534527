// Worlds of the player's own: the files of a data folder or of an editor's export, or a .zip of either,
// chosen with "Play your own world", dropped anywhere on the page, or named by the page's address
// (?world=URL of a .zip). The world tools (world-tools.js and .wasm, loaded only now) convert and check
// them by the data tool's own rules; a world without errors is written into the game's file system and
// played from a new run. The latest world given wins: one still being read when another comes is dropped.
const pageGame = (() => {
'use strict';

const toolsFailure = (what) => new Error(`The world tools could not be loaded: ${what}; reload the page.`);

const $ = (id) => document.getElementById(id);
const Tools = { script: 'world-tools.js', wasm: 'world-tools.wasm', name: 'QuillmereWorldTools' };
// What the world tools' worldConvert says (Outcome in app/world_tools_main.cpp).
const Outcome = { Playable: 0, HasErrors: 1, Refused: 2 };
// Where the worlds given go in the game's file system, a folder each.
const WorldsFolder = '/worlds';
const IslandRoot = '/data';
// A recorded walk dropped on the page is walk.js's, not a world.
const isWalkFile = (name) => /\.txt$/i.test(name);

const report = $('world-report');
const status = $('world-status');
const problems = $('world-problems');
const backToIsland = $('back-to-island');

let latest = 0;        // the number of the latest world given
let playedFolder = ''; // the folder of the world being played, '' on the island
let tools = null;      // the world tools, once asked for

// One plain line about the world given, and under it the check's problems, one a line.
function say(sentence, isError, lines = []) {
  status.textContent = sentence;
  status.classList.toggle('error-text', Boolean(isError));
  problems.replaceChildren(...lines.map((line) => {
    const item = document.createElement('li');
    item.textContent = line;
    return item;
  }));
  report.hidden = false;
  pageFit.refit();
}

// A file of the world tools, fetched as the game's files are, every failure one sentence.
async function fetchTool(file) {
  const failed = (why) => toolsFailure(`${file} ${why}`);
  let response;
  try {
    response = await fetch(file);
  } catch {
    throw failed('did not download (the connection was refused or broken off)');
  }
  if (!response.ok) throw failed(`was refused by the server (HTTP ${response.status})`);
  try {
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    throw failed('stopped arriving');
  }
}

// The world tools' module, loaded once; a failed load is tried again with the next world.
function loadTools() {
  if (!tools) {
    tools = (async () => {
      const [script, wasm] = await Promise.all([fetchTool(Tools.script), fetchTool(Tools.wasm)]);
      let compiled;
      try {
        compiled = await WebAssembly.compile(wasm);
      } catch {
        throw toolsFailure(`${Tools.wasm} arrived damaged or cut short`);
      }
      await new Promise((resolve, reject) => {
        const element = document.createElement('script');
        element.src = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
        element.onload = resolve;
        element.onerror = reject;
        document.body.append(element);
      });
      if (typeof window[Tools.name] !== 'function') {
        throw toolsFailure(`${Tools.script} arrived damaged or cut short`);
      }
      return window[Tools.name]({
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
          return {};
        },
      });
    })();
    tools.catch(() => { tools = null; });
  }
  return tools;
}

// The files of a drop, by their paths inside what was dropped: folders are walked.
async function droppedFiles(transfer) {
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
  if (!entries.length) return [...transfer.files].map((file) => ({ name: file.name, file }));
  const files = [];
  const walk = async (entry) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      files.push({ name: entry.fullPath.replace(/^\/+/, ''), file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
      if (!batch.length) return;
      for (const inner of batch) await walk(inner);
    }
  };
  for (const entry of entries) await walk(entry);
  return files;
}

// The chosen files of an input, by their paths inside a chosen folder where there is one.
const chosenFiles = (input) => [...input.files].map((file) => ({ name: file.webkitRelativePath || file.name, file }));

// A .zip at an address: same origin, or one whose server allows this page to read it.
async function fetchedWorld(url) {
  const name = decodeURIComponent(new URL(url, location.href).pathname.replace(/^.*\//, '')) || 'world.zip';
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw new Error(`The world ${url} could not be fetched: the server could not be reached, or it does not let ` +
                    'this page read it.');
  }
  if (!response.ok) {
    throw new Error(`The world ${url} could not be fetched: the server answered HTTP ${response.status}.`);
  }
  return [{ name, bytes: new Uint8Array(await response.arrayBuffer()) }];
}

// What the world is called in the lines about it: the archive's name, the folder's, or its first file's.
function shownNameOf(files) {
  if (files.length === 1) return files[0].name;
  const folder = files[0].name.split('/')[0];
  return files.every((f) => f.name.startsWith(folder + '/')) ? folder : 'your world';
}

// Gives the files to the world tools and returns { outcome, lines, files } from them.
async function converted(module, files, shownName) {
  const count = module._worldFileLimit(), bytesLimit = module._worldBytesLimit();
  if (files.length > count) throw new Error(`${shownName}: more than ${count} files, more than a world has.`);
  const total = files.reduce((sum, f) => sum + (f.file ? f.file.size : f.bytes.length), 0);
  if (total > bytesLimit) {
    throw new Error(`${shownName}: more than ${bytesLimit / (1 << 20)} MiB, more than a world has.`);
  }
  const given = [];
  for (const f of files) given.push({ name: f.name, bytes: f.bytes || new Uint8Array(await f.file.arrayBuffer()) });
  const text = (value) => {
    const at = module.allocateUTF8(value);
    return { at, free: () => module._free(at) };
  };
  for (const { name, bytes } of given) {
    const named = text(name);
    const at = module._malloc(Math.max(bytes.length, 1));
    module.HEAPU8.set(bytes, at);
    module._worldGiveFile(named.at, at, bytes.length);
    module._free(at);
    named.free();
  }
  const shown = text(shownName);
  const outcome = module._worldConvert(shown.at);
  shown.free();
  const lines = module.UTF8ToString(module._worldProblems()).split('\n').filter((line) => line !== '');
  const data = [];
  for (let i = 0; i < module._worldFileCount(); ++i) {
    const at = module._worldFileBytes(i);
    data.push({ name: module.UTF8ToString(module._worldFileName(i)),
                bytes: module.HEAPU8.slice(at, at + module._worldFileSize(i)) });
  }
  return { outcome, lines, files: data };
}

// The game's file system: a world's own folder, written whole, and a folder no longer played removed.
function writeWorld(folder, files) {
  const FS = Module.FS;
  for (const { name, bytes } of files) {
    // The tools' names are relative and stay inside the folder; anything else is none of the world's.
    if (name.split('/').some((part) => part === '' || part === '.' || part === '..')) continue;
    const path = `${folder}/${name}`;
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(path, bytes);
  }
}

function removeFolder(path) {
  const FS = Module.FS;
  for (const name of FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const inner = `${path}/${name}`;
    if (FS.isDir(FS.stat(inner).mode)) removeFolder(inner);
    else FS.unlink(inner);
  }
  FS.rmdir(path);
}

function play(folder) {
  const previous = playedFolder;
  playedFolder = folder;
  pageGame.playWorld(folder || IslandRoot);
  // The run that read it has ended at its wait, before any of its files is read again.
  if (previous) removeFolder(previous);
  backToIsland.hidden = !folder;
  backToIsland.disabled = !folder;
  pageFit.refit();
}

const count = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// A world given, read, converted and checked; null when a later one came meanwhile or this one is not
// played (which the report then says).
async function prepare(collect) {
  const request = ++latest;
  const current = () => request === latest;
  say('Reading your world...');
  try {
    const files = (await collect()).filter((f) => f.file || f.bytes);
    if (!files.length) throw new Error('No files were given.');
    const shownName = shownNameOf(files);
    const module = await loadTools();
    if (!current()) return null;
    const world = await converted(module, files, shownName);
    if (!current()) return null;
    if (world.outcome === Outcome.Refused) {
      say(world.lines[0] || `${shownName}: refused.`, true);
      return null;
    }
    const errors = world.lines.filter((line) => line.endsWith('[error]')).length;
    const warnings = world.lines.length - errors;
    if (world.outcome === Outcome.HasErrors) {
      say(`${shownName}: not played (${count(errors, 'error')}, ${count(warnings, 'warning')}).`, true, world.lines);
      return null;
    }
    return { ...world, request, shownName, warnings };
  } catch (error) {
    if (current()) say(error.message, true);
    return null;
  }
}

// A clean world written into the game's file system and played from a new run.
function apply(world) {
  if (!world || world.request !== latest) return;
  if (!pageGame.ready()) {
    say('The game has stopped; reload the page to play a world.', true);
    return;
  }
  const folder = `${WorldsFolder}/${world.request}`;
  writeWorld(folder, world.files);
  play(folder);
  say(`Playing ${world.shownName}` + (world.warnings ? ` (${count(world.warnings, 'warning')}).` : '.'), false,
      world.lines);
}

const give = async (collect) => apply(await prepare(collect));

const filesInput = $('world-files');
const folderInput = $('world-folder');
$('play-world').addEventListener('click', () => filesInput.click());
const playFolder = $('play-world-folder');
if ('webkitdirectory' in folderInput) playFolder.addEventListener('click', () => folderInput.click());
else playFolder.remove();
for (const input of [filesInput, folderInput]) {
  input.addEventListener('change', () => {
    const files = chosenFiles(input);
    input.value = '';
    if (files.length) give(async () => files);
  });
}
$('world-report-close').addEventListener('click', () => {
  report.hidden = true;
  pageFit.refit();
});
backToIsland.addEventListener('click', () => {
  ++latest;  // a world still being read is no longer wanted
  play('');
  say('Back on the island.');
});

window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => {
  const transfer = event.dataTransfer;
  if (transfer.files.length === 1 && isWalkFile(transfer.files[0].name)) return;
  event.preventDefault();
  if (pageGame.ready()) give(() => droppedFiles(transfer));
  else say('The game is still loading: give your world again once it plays.', true);
});

// A world named by the page's address is read while the game loads; the first run waits for it and plays it.
const addressed = new URLSearchParams(location.search).get('world');
const addressedWorld = addressed ? prepare(() => fetchedWorld(addressed)) : null;
const firstWorld = () => addressedWorld && addressedWorld.then(apply);

return { firstWorld, isWalkFile };
})();

// The game's files fetched by the page, so that every way a download can fail ends in one plain sentence
// naming the file and what to try; then the game's script is run on them, its WebAssembly compiled from
// the bytes fetched here and its data package handed over in place of the script's own download.
const pageLoader = (() => {
'use strict';

const Files = { script: 'quillmere.js', wasm: 'quillmere.wasm', data: 'quillmere.data' };
// A download that brings no byte for this long has stalled.
const StallMs = 20000;
const WasmMagic = [0x00, 0x61, 0x73, 0x6d];

const Reload = 'reload the page, and if it happens again, build the page again with make web';
const ServeFolder = 'serve the page\'s own folder (make serve, or any static web server) and reload';

// A failure the player is told about: its message is the sentence shown.
class LoadFailure extends Error {}

const failure = (file, what, remedy) => new LoadFailure(`Quillmere could not start: ${file} ${what}; ${remedy}.`);

const FromDisk = 'Quillmere must be served by a web server, not opened from disk: run make serve and open ' +
                 'http://127.0.0.1:8640/, or serve this folder with any static web server.';

// The bytes of one file, each byte counted into progress as it arrives.
async function fetchFile(file, progress) {
  const controller = new AbortController();
  let timer = 0;
  const arriving = () => {
    clearTimeout(timer);
    timer = setTimeout(() => controller.abort(), StallMs);
  };
  arriving();
  try {
    const response = await fetch(file, { signal: controller.signal });
    if (response.status === 404) throw failure(file, 'is not on the server (404 not found)', ServeFolder);
    if (!response.ok) {
      throw failure(file, `was refused by the server (HTTP ${response.status})`, 'check the server, then reload');
    }
    progress.expect(file, Number(response.headers.get('Content-Length')) || 0);
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      progress.arrived(file, length);
      arriving();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return { bytes, type: response.headers.get('Content-Type') || 'no type' };
  } catch (error) {
    if (error instanceof LoadFailure) throw error;
    if (controller.signal.aborted) throw failure(file, 'stopped arriving', 'check the connection, then reload');
    throw failure(file, 'did not download (the connection was refused, reset or broken off)',
                  'check that the server is still running, then reload');
  } finally {
    clearTimeout(timer);
  }
}

// The game's WebAssembly module, or the failure that says why these bytes are none.
async function compiled({ bytes, type }) {
  if (WasmMagic.some((byte, i) => bytes[i] !== byte)) {
    throw failure(Files.wasm, `is not WebAssembly (the server sent ${type})`, ServeFolder);
  }
  try {
    return await WebAssembly.compile(bytes);
  } catch {
    throw failure(Files.wasm, 'arrived damaged or cut short', Reload);
  }
}

// Loading progress over all the files, as a share of their bytes.
function progressOver(report) {
  const files = {};
  const update = () => {
    let expected = 0, arrived = 0;
    for (const { size, length } of Object.values(files)) {
      expected += size;
      arrived += Math.min(length, size);
    }
    if (expected) report(arrived / expected);
  };
  return {
    expect(file, size) { files[file] = { size, length: 0 }; update(); },
    arrived(file, length) { files[file].length = length; update(); },
  };
}

// Fetches everything, then runs the game's script with Module's hooks set to what was fetched. A failure
// is reported through failed(sentence), also when the game's script throws it from a hook.
async function start(Module, { progress, failed: tell }) {
  let stopped = false;
  const failed = (sentence) => {
    stopped = true;
    tell(sentence);
  };
  if (location.protocol === 'file:') {
    failed(FromDisk);
    return;
  }
  if (typeof WebAssembly !== 'object') {
    failed('Quillmere could not start: this browser has no WebAssembly; try a current one.');
    return;
  }
  const counted = progressOver(progress);
  // The WebAssembly compiles while the other files arrive and while the game's script starts.
  const wasm = fetchFile(Files.wasm, counted).then(compiled);
  wasm.catch((error) => failed(error.message));
  let files;
  try {
    const [script, data] = await Promise.all([fetchFile(Files.script, counted), fetchFile(Files.data, counted)]);
    files = { script, data };
  } catch (error) {
    failed(error.message);
  }
  if (stopped) return;
  // The data package's own loader asks for its bytes with the size it was made with.
  Module.getPreloadedPackage = (name, size) => {
    if (files.data.bytes.length !== size) {
      throw failure(Files.data, `arrived cut short or changed (${files.data.bytes.length} of ${size} bytes)`,
                    Reload);
    }
    return files.data.bytes.buffer;
  };
  let wasmAsked = false;
  Module.instantiateWasm = (imports, receive) => {
    wasmAsked = true;
    // (A failure of the download or the compiling is told above.)
    wasm.then((module) => WebAssembly.instantiate(module, imports).then(
      (instance) => receive(instance, module),
      () => failed(failure(Files.wasm, 'does not fit the game\'s script quillmere.js', Reload).message)), () => {});
    return {};
  };
  const script = document.createElement('script');
  script.src = URL.createObjectURL(new Blob([files.script.bytes], { type: 'text/javascript' }));
  script.dataset.file = Files.script;
  // A script that stops before asking for its WebAssembly did not arrive whole.
  script.onload = () => {
    if (!wasmAsked) failed(failure(Files.script, 'arrived damaged or cut short', Reload).message);
  };
  document.body.append(script);
}

// What an error thrown while loading says, or null when the error is none of the loading's.
function sentenceFor(event) {
  if (event.error instanceof LoadFailure) return event.error.message;
  const script = document.querySelector(`script[data-file="${Files.script}"]`);
  if (script && event.filename === script.src) return failure(Files.script, 'arrived damaged or cut short', Reload).message;
  return null;
}

return { start, sentenceFor };
})();

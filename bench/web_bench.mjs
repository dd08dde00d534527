// The browser benchmarks, side by side with the native rows of the same run: a walking frame's cost
// (drawView and compose) in Chromium with and without ASYNCIFY against quillmere_bench's rows, in three
// interleaved rounds of which each side's fastest counts, the bytes
// the page sends (gzip), what ASYNCIFY adds to them, the time from navigation to the first frame, and the
// world tools' bytes and time for a world given.
// Run by `make bench` through scripts/web.sh bench; prints a Markdown table.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { openPage, options, world } from '../tests/web/browser.mjs';

const Loads = 9;
const Rounds = 3;
const NativeRows = { drawView: 'drawView/ours', compose: 'composeDisplay/ours' };
const Goals = { frame: 2, bytes: 512 * 1024, toolsBytes: 256 * 1024, firstFrameMs: 1000 };
// The world tools: in the page's folder, but sent only when a player gives a world.
const WorldTools = ['world-tools.js', 'world-tools.wasm'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const gzipBytes = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

// quillmere_bench's two rows, median of its repetitions, in microseconds.
function nativeRows(native) {
  const work = mkdtempSync(join(tmpdir(), 'quillmere-bench-'));
  try {
    const out = join(work, 'rows.json');
    execFileSync(join(native, 'bench', 'quillmere_bench'), [
      `--benchmark_filter=^(${Object.values(NativeRows).join('|')})$`, `--benchmark_out=${out}`,
      '--benchmark_out_format=json'], { stdio: ['ignore', 'ignore', 'inherit'] });
    const medians = {};
    for (const row of JSON.parse(readFileSync(out, 'utf8')).benchmarks) {
      if (row.aggregate_name !== 'median') continue;
      for (const [key, name] of Object.entries(NativeRows)) if (row.run_name === name) medians[key] = row.real_time;
    }
    return medians;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// One frame benchmark in Chromium: its JSON line of medians off the console.
async function browserRows(args, variant) {
  const program = `quillmere-frame-bench-${variant}.js`;
  const session = await openPage({ page: join(args.tree, 'bench', 'web'), chromium: '/usr/bin/chromium' }, {}, program);
  try {
    const line = new Promise((resolve) => session.page.on('console', (message) => {
      if (message.text().startsWith('{')) resolve(JSON.parse(message.text()));
    }));
    await session.page.route('**/frame.html', (route) => route.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><script src="${program}"></script>`,
    }));
    await session.page.goto(session.url + 'frame.html');
    return await line;
  } finally {
    await session.close();
  }
}

// Navigation to the first frame on the canvas, and to the first world frame with a key given as soon
// as the page is there, each a fresh browser's load, in milliseconds.
async function firstFrames(args) {
  const picture = [];
  const worldFrame = [];
  for (let i = 0; i < Loads; ++i) {
    const session = await openPage({ page: args.page, chromium: '/usr/bin/chromium' });
    try {
      const { page } = session;
      await page.goto(session.url, { waitUntil: 'domcontentloaded' });
      await page.keyboard.press('Space');
      await page.waitForFunction(() => {
        const w = window.quillmere && window.quillmere.world();
        return w && w.walkSelected === 1 && (w.mouseX !== 0 || w.mouseY !== 0);
      }, null, { polling: 'raf', timeout: 20000 });
      worldFrame.push(await page.evaluate(() => performance.now()));
      picture.push(await page.evaluate(() => performance.getEntriesByName('quillmere-first-frame')[0].startTime));
      if (!(await world(page))) throw new Error('the page has no world');
    } finally {
      await session.close();
    }
  }
  return { picture: median(picture), worldFrame: median(worldFrame) };
}

// A world given on the page (the island's export, its files chosen with the file input) to its run: the
// world tools fetched and compiled, the export converted and checked, the data written and the new run
// started, each a fresh browser's, in milliseconds.
async function worldsGiven(args) {
  const work = mkdtempSync(join(tmpdir(), 'quillmere-bench-world-'));
  const exported = join(work, 'export');
  const times = [];
  try {
    execFileSync(join(args.native, 'tools/data/quillmere-data'), ['export', join(args.native, 'data'), exported]);
    const files = readdirSync(exported, { recursive: true }).map((name) => join(exported, name))
      .filter((path) => statSync(path).isFile());
    for (let i = 0; i < Loads; ++i) {
      const session = await openPage({ page: args.page, chromium: '/usr/bin/chromium' });
      try {
        const { page } = session;
        await page.goto(session.url);
        await page.waitForFunction(() => window.quillmere.started(), null, { timeout: 20000 });
        const start = await page.evaluate(() => performance.now());
        await page.locator('#world-files').setInputFiles(files);
        await page.waitForFunction(() => /^Playing /.test(document.getElementById('world-status').textContent) &&
                                         window.quillmere.world().walkSelected === 0, null, { timeout: 20000 });
        times.push(await page.evaluate(() => performance.now()) - start);
      } finally {
        await session.close();
      }
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  return median(times);
}

function gzipOf(folder, names) {
  const files = names.map((name) => ({ name, bytes: gzipBytes(join(folder, name)) }));
  return { files, total: files.reduce((sum, f) => sum + f.bytes, 0) };
}

// Each side's fastest round: the machine's other load only ever slows a round down.
function fastest(rounds) {
  return { drawView: Math.min(...rounds.map((r) => r.drawView)), compose: Math.min(...rounds.map((r) => r.compose)) };
}

const args = options(process.argv.slice(2), ['native', 'tree', 'page']);
const rounds = { native: [], asyncify: [], plain: [] };
for (let round = 0; round < Rounds; ++round) {
  rounds.native.push(nativeRows(args.native));
  rounds.asyncify.push(await browserRows(args, 'asyncify'));
  rounds.plain.push(await browserRows(args, 'plain'));
}
const native = fastest(rounds.native);
const withAsyncify = fastest(rounds.asyncify);
const plain = fastest(rounds.plain);
const sent = gzipOf(args.page, readdirSync(args.page).filter((name) => !WorldTools.includes(name)));
const tools = gzipOf(args.page, WorldTools);
const game = (dir, name) => gzipBytes(join(args.tree, dir, `${name}.wasm`)) + gzipBytes(join(args.tree, dir, `${name}.js`));
const asyncifyBytes = game('app', 'quillmere');
const plainBytes = game('bench/web', 'quillmere-page-plain');
const times = await firstFrames(args);
const given = await worldsGiven(args);

const frameNative = native.drawView + native.compose;
const frameWeb = withAsyncify.drawView + withAsyncify.compose;
const framePlain = plain.drawView + plain.compose;
const us = (v) => `${v.toFixed(1)} us`;
const verdict = (ok) => (ok ? 'met' : 'missed');
console.log(`
| row | page (ASYNCIFY) | page without ASYNCIFY | native | ratio | goal | |
|---|---|---|---|---|---|---|
| drawView, dense view | ${us(withAsyncify.drawView)} | ${us(plain.drawView)} | ${us(native.drawView)} | ${(withAsyncify.drawView / native.drawView).toFixed(2)} x | | |
| compose, 640 x 480 | ${us(withAsyncify.compose)} | ${us(plain.compose)} | ${us(native.compose)} | ${(withAsyncify.compose / native.compose).toFixed(2)} x | | |
| a walking frame (both) | ${us(frameWeb)} | ${us(framePlain)} | ${us(frameNative)} | ${(frameWeb / frameNative).toFixed(2)} x | at most ${Goals.frame} x | ${verdict(frameWeb <= Goals.frame * frameNative)} |

| row | figure | goal | |
|---|---|---|---|
| bytes the page sends, gzip -9 (${sent.files.map((f) => `${f.name} ${kib(f.bytes)}`).join(', ')}) | ${kib(sent.total)} | at most ${kib(Goals.bytes)} | ${verdict(sent.total <= Goals.bytes)} |
| the world tools, sent when a world is given, gzip -9 (${tools.files.map((f) => `${f.name} ${kib(f.bytes)}`).join(', ')}) | ${kib(tools.total)} | at most ${kib(Goals.toolsBytes)} | ${verdict(tools.total <= Goals.toolsBytes)} |
| the game's .wasm + .js, gzip -9, with ASYNCIFY / without | ${kib(asyncifyBytes)} / ${kib(plainBytes)} (${(100 * (asyncifyBytes / plainBytes - 1)).toFixed(0)} % more) | | |
| navigation to the first frame on the canvas, 127.0.0.1, median of ${Loads} | ${times.picture.toFixed(0)} ms | under ${Goals.firstFrameMs} ms | ${verdict(times.picture < Goals.firstFrameMs)} |
| navigation to the first world frame, a key given at once | ${times.worldFrame.toFixed(0)} ms | | |
| the island's export given (its files chosen) to its new run, world tools loaded, median of ${Loads} | ${given.toFixed(0)} ms | | |
`);

// What the browser tests and the page's benchmark share: the page served on 127.0.0.1 and opened in
// Debian's Chromium, the game started past its introduction, pictures read off the canvas, and the
// replay tool's pictures of the same inputs.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

import { serve } from '../../platform/web/serve.mjs';

export const Width = 640;
export const Height = 480;
export const Skipped = 77;

export class Skip extends Error {}

// The parts of a run, given on the command line as --name value pairs.
export function options(argv, names) {
  const found = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!names.includes(name) || i + 1 >= argv.length) throw new Error(`unknown or empty option ${argv[i]}`);
    found[name] = argv[i + 1];
  }
  for (const name of names) if (!(name in found)) throw new Error(`--${name} is missing`);
  return found;
}

// playwright-core from this folder's node_modules (scripts/setup.sh installs it from the lock file).
function loadPlaywright() {
  const require = createRequire(import.meta.url);
  try {
    return require('playwright-core');
  } catch {
    throw new Skip('playwright-core is not installed in tests/web (scripts/setup.sh test installs it)');
  }
}

// Serves the page folder (or another folder holding the entry file) and opens a fresh browser on it;
// close() ends both.
export async function openPage({ page: folder, chromium }, contextOptions = {}, entry = 'index.html') {
  if (!existsSync(join(folder, entry))) {
    throw new Skip(`no page in ${folder}: emscripten was not installed when the build ran`);
  }
  if (!existsSync(chromium)) throw new Skip(`${chromium} is not installed (scripts/setup.sh test installs it)`);
  const playwright = loadPlaywright();
  const server = await serve(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  let browser;
  try {
    browser = await playwright.chromium.launch({
      executablePath: chromium, args: ['--no-sandbox', '--disable-dev-shm-usage'],
    });
    const context = await browser.newContext({ viewport: { width: 800, height: 600 }, ...contextOptions });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    return {
      page, context, url, problems, browser,
      async close() {
        await browser.close();
        server.close();
      },
    };
  } catch (error) {
    if (browser) await browser.close();
    server.close();
    throw error;
  }
}

export const world = (page) => page.evaluate(() => window.quillmere.world());
export const result = (page) => page.evaluate(() => window.quillmere.result());

// Polls until check(page) gives something truthy, for up to the given milliseconds.
export async function until(page, what, check, milliseconds = 10000) {
  const end = Date.now() + milliseconds;
  for (;;) {
    const value = await check(page);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(50);
  }
}

// Loads the page and presses keys until the introduction has given way to the first frame.
export async function startGame(page, url) {
  await page.goto(url);
  await until(page, 'the first frame', async () => {
    await page.keyboard.press('Space');
    const w = await world(page);
    // The start values are set and the main loop has read the pointer once.
    return w && w.walkSelected === 1 && (w.mouseX !== 0 || w.mouseY !== 0);
  });
}

// The canvas's top-left corner in page coordinates, its size and its CSS scale (CSS pixels a picture pixel).
export async function canvasBox(page) {
  const box = await page.locator('#screen').boundingBox();
  return { ...box, scale: box.width / Width };
}

// The page position of a picture pixel: its centre, so rounding cannot take it to a neighbour.
export function at(box, x, y) {
  return { x: box.x + (x + 0.5) * box.scale, y: box.y + (y + 0.5) * box.scale };
}

// The canvas's pixels as R, G, B bytes.
export async function canvasPixels(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// What the screen shows of the canvas, as R, G, B bytes, where it is drawn one CSS pixel a picture pixel
// from a whole CSS pixel: the page's picture after the browser has composed it, not the canvas's own.
export async function shownPixels(page) {
  const { x, y, width, height } = await canvasBox(page);
  if (width !== Width || height !== Height || !Number.isInteger(x) || !Number.isInteger(y)) {
    throw new Error(`the canvas is drawn ${width} x ${height} at (${x}, ${y}), not a picture pixel a CSS pixel`);
  }
  return decodePng(await page.screenshot({ clip: { x, y, width, height } }));
}

// The text cursor's blinks reach the screen, drawn between the browser's frames: the picture shown
// changes within 5 s, in the cursor's two lines alone. A screenshot can take as long as the cursor's
// whole period, so the pause before each look steps through 0 to 150 ms by 53: looks that all came at
// one phase of the blink would never see it change.
export async function expectCursorBlinking(page) {
  const shown = await shownPixels(page);
  const end = Date.now() + 5000;
  for (let look = 1; ; ++look) {
    await page.waitForTimeout((look * 53) % 150);
    const now = await shownPixels(page);
    const lines = changedLines(shown, now);
    if (lines.length === 2) return;
    if (lines.length) throw new Error(`a blink changed lines ${lines.join(', ')} of the screen`);
    if (Date.now() > end) throw new Error('the cursor did not blink on the screen within 5 s');
  }
}

// The canvas once it has stopped changing for the given time (fades and presents are over).
export async function settledPixels(page, quietMs = 400) {
  let last = await canvasPixels(page);
  const end = Date.now() + 10000;
  for (;;) {
    await page.waitForTimeout(quietMs);
    const now = await canvasPixels(page);
    if (now.equals(last)) return now;
    if (Date.now() > end) throw new Error('the canvas never settled');
    last = now;
  }
}

// The pictures the replay tool makes of a script: last.png as R, G, B bytes, and result.json; with
// frames, also frameAt(retrace), the film's picture of that retrace (the last one written at or before it).
export function replay({ replay: tool, data }, script, { frames = false } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'quillmere-web-'));
  try {
    const file = join(work, 'script.txt');
    writeFileSync(file, script);
    try {
      execFileSync(tool, ['--data', data, '--script', file, '--out', work, ...(frames ? ['--frames'] : [])],
                   { stdio: 'pipe' });
    } catch (error) {
      if (error.status === undefined || error.status === 2) throw error;  // the run's own end is not ours
    }
    const film = frames ? readdirSync(join(work, 'frames')).sort().map((name) => ({
      retrace: Number(name.slice(0, -4)), pixels: decodePng(readFileSync(join(work, 'frames', name))),
    })) : [];
    return {
      pixels: decodePng(readFileSync(join(work, 'last.png'))),
      report: JSON.parse(readFileSync(join(work, 'result.json'), 'utf8')),
      frameAt: (retrace) => film.filter((frame) => frame.retrace <= retrace).pop()?.pixels,
    };
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Pixels where two pictures differ, and the first of them.
export function difference(a, b) {
  let count = 0;
  let first = null;
  for (let i = 0; i < Width * Height; ++i) {
    if (a[3 * i] !== b[3 * i] || a[3 * i + 1] !== b[3 * i + 1] || a[3 * i + 2] !== b[3 * i + 2]) {
      if (first === null) first = { x: i % Width, y: Math.floor(i / Width) };
      ++count;
    }
  }
  return { count, first };
}

// The picture lines where two pictures (R, G, B bytes) differ.
export function changedLines(a, b) {
  const lines = new Set();
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) lines.add(Math.floor(i / (3 * Width)));
  return [...lines];
}

// A 640 x 480 PNG of 8-bit RGB or RGBA (what the replay tool and the canvas write) as R, G, B bytes.
export function decodePng(file) {
  const chunks = [];
  let header = null;
  for (let at = 8; at + 8 <= file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                                    colour: body[9], interlace: body[12] };
    if (type === 'IDAT') chunks.push(body);
    at += 12 + length;
  }
  if (!header || header.width !== Width || header.height !== Height || header.depth !== 8 ||
      ![2, 6].includes(header.colour) || header.interlace !== 0) {
    throw new Error('not a 640 x 480 8-bit RGB or RGBA picture');
  }
  const channels = header.colour === 6 ? 4 : 3;
  const stride = Width * channels;
  const raw = inflateSync(Buffer.concat(chunks));
  if (raw.length !== (stride + 1) * Height) throw new Error('the picture data has the wrong size');
  const rows = Buffer.alloc(stride * Height);
  for (let y = 0; y < Height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = raw[y * (stride + 1) + 1 + i];
      const left = i >= channels ? rows[y * stride + i - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      rows[y * stride + i] = (x + unfilter(filter, left, up, upLeft)) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(Width * Height * 3);
  for (let p = 0; p < Width * Height; ++p) rows.copy(rgb, 3 * p, p * channels, p * channels + 3);
  return rgb;
}

function unfilter(filter, left, up, upLeft) {
  switch (filter) {
    case 0: return 0;
    case 1: return left;
    case 2: return up;
    case 3: return (left + up) >> 1;
    case 4: {
      const p = left + up - upLeft;
      const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
      return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
    }
    default: throw new Error(`unknown PNG row filter ${filter}`);
  }
}

// Runs a test body and turns its end into the exit status ctest reads: 0, 1, or 77 for a skip.
export async function runTest(body) {
  try {
    await body();
    process.exit(0);
  } catch (error) {
    if (error instanceof Skip) {
      console.log(`SKIPPED: ${error.message}`);
      process.exit(Skipped);
    }
    console.error(`FAILED: ${error.stack || error}`);
    process.exit(1);
  }
}

// Runs the test case the command line names, with the page options that follow it, in a fresh page
// (with contextOptions[name] for its browser context, if given); it fails when the page threw.
export function runPageCase(cases, contextOptions = {}) {
  const [name, ...rest] = process.argv.slice(2);
  runTest(async () => {
    if (!cases[name]) throw new Error(`no test case ${name}; cases: ${Object.keys(cases).join(', ')}`);
    const args = options(rest, ['page', 'chromium', 'replay', 'data']);
    const session = await openPage(args, contextOptions[name]);
    try {
      await cases[name](args, session);
      if (session.problems.length) throw new Error(`the page threw: ${session.problems.join('; ')}`);
    } finally {
      await session.close();
    }
  });
}

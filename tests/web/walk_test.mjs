// Shared walks in a real Chromium, against the replay tool's pictures of the same script: a session's
// link played in a fresh page, the controls landing on the film's pictures, and links that are not walks.
// Usage: node walk_test.mjs CASE --page DIR --chromium PATH --replay TOOL --data DIR; exit 77 is a skip.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateRawSync, inflateRawSync } from 'node:zlib';

import {
  at, canvasBox, canvasPixels, difference, replay, result, runPageCase, startGame, until, world,
} from './browser.mjs';

const StatLabel = { x: 180, y: 470 };

const linkOf = (url, script) => url + '#walk=' + deflateRawSync(Buffer.from(script)).toString('base64url');
const walkState = (page) => page.evaluate(() => window.quillmere.walk());
// The canvas once the browser has drawn its next frame, where a picture shown is drawn.
async function drawnPixels(page) {
  await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
  return canvasPixels(page);
}

function expectSame(what, canvas, picture) {
  if (!picture) throw new Error(`${what}: the replay has no picture there`);
  const { count, first } = difference(canvas, picture);
  if (count) throw new Error(`${what}: ${count} pixels differ from the replay's, the first at (${first.x}, ${first.y})`);
}

function expectResult(what, ended, report) {
  if (!ended || ended.end !== report.end || ended.status !== report.status) {
    throw new Error(`${what}: the page ended as ${JSON.stringify(ended)}, the replay as ${report.end} (${report.status})`);
  }
}

// Opens a walk's link and waits for its run to end; the canvas and result() then, against the replay's.
async function playToEnd(page, link, script, args) {
  await page.goto(link);
  const ended = await until(page, 'the walk to end', result, 60000);
  const replayed = replay(args, script);
  expectResult('the walk', ended, replayed.report);
  expectSame('the walk\'s last picture', await drawnPixels(page), replayed.pixels);
}

// A short walk: the introduction's key, a walk east with the button held, a stop, a walk north-west.
const ControlsScript = ['key', 'wait 300', 'move 500 240', 'down left', 'wait 900', 'up left', 'wait 200',
  'move 200 120', 'down left', 'wait 700', 'up left', 'wait 600', ''].join('\n');

const BadLinks = [
  ['characters outside base64url', (url) => url + '#walk=not*base64',
    "This walk's link is damaged: it holds characters that are not base64url."],
  ['a stream cut short', (url) => linkOf(url, ControlsScript).slice(0, -12),
    "This walk's link is damaged: its data is cut short or corrupted."],
  ['a corrupted stream', (url) => url + '#walk=' + Buffer.from([0xff, 0xff, 0x00, 0x12]).toString('base64url'),
    "This walk's link is damaged: its data is cut short or corrupted."],
  ['bytes that are not text', (url) => url + '#walk=' + deflateRawSync(Buffer.from([0x6b, 0xff, 0xfe])).toString('base64url'),
    "This walk's link is damaged: it does not unpack to text."],
  ['a script beyond 64 KiB', (url) => linkOf(url, 'wait 1\n'.repeat(10000)),
    'This walk unpacks to more than 64 KiB, more than the page plays.'],
  ['an unknown command, with markup', (url) => linkOf(url, 'key\n<img src=x onerror="window.acted=1">\n'),
    'This walk cannot be played: line 2: unknown command "<img" (expected key, move, by, down, up, wait or retraces).'],
  ['a header of another version', (url) => linkOf(url, '# A recorded Quillmere session\n# version 0.0.1\nkey\n'),
    /^This walk was recorded by Quillmere 0\.0\.1; this page is Quillmere \S+ and cannot play it\.$/],
];

const cases = {
  // A session played on the page, shared as a link and opened in a fresh page, plays to the replay's end.
  async 'walk-link'(args, { page, context, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    for (const [x, y, held] of [[500, 240, 500], [200, 120, 300], [330, 300, 400]]) {
      const p = at(box, x, y);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.waitForTimeout(held);
      await page.mouse.up();
      await until(page, 'the walk to end', async () => (await world(page)).mouseButtons === 0);
    }
    const stat = at(box, StatLabel.x, StatLabel.y);
    await page.mouse.move(stat.x, stat.y);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForTimeout(800);
    const [script, link] = await page.evaluate(async () => [window.quillmere.session(), await window.quillmere.shareLink()]);
    const prefix = url + '#walk=';
    if (!link.startsWith(prefix) || /[+/=]/.test(link.slice(prefix.length))) {
      throw new Error(`the link is not the page's address and base64url: ${link.slice(0, 80)}`);
    }
    if (inflateRawSync(Buffer.from(link.slice(prefix.length), 'base64url')).toString() !== script) {
      throw new Error('the link does not unpack to the session');
    }
    const fresh = await context.newPage();
    await playToEnd(fresh, link, script, args);
    if (await fresh.evaluate(() => window.quillmere.session()) !== script) {
      throw new Error('the walk\'s page does not give the walk as its session');
    }
  },

  // Pause, one retrace on, and a seek each land on the film's picture of the retrace shown; then at four
  // times the speed the walk ends as the replay does.
  async 'walk-controls'(args, { page, url }) {
    const replayed = replay(args, ControlsScript, { frames: true });
    await page.goto(linkOf(url, ControlsScript));
    await until(page, 'the walk under way', async () => ((await walkState(page)) || { retrace: 0 }).retrace > 60, 30000);
    await page.keyboard.press('Space');
    const paused = await until(page, 'the pause', async () => {
      const s = await walkState(page);
      return s.paused && s;
    });
    await page.waitForTimeout(300);
    const still = await walkState(page);
    if (still.retrace !== paused.retrace) throw new Error(`paused at ${paused.retrace}, it went on to ${still.retrace}`);
    expectSame(`paused at retrace ${still.retrace}`, await drawnPixels(page), replayed.frameAt(still.retrace));

    await page.keyboard.press('.');
    const stepped = await until(page, 'the step', async () => {
      const s = await walkState(page);
      return s.retrace !== still.retrace && s;
    });
    if (stepped.retrace !== still.retrace + 1 || !stepped.paused) {
      throw new Error(`one retrace on from ${still.retrace} gave ${JSON.stringify(stepped)}`);
    }
    expectSame(`stepped to retrace ${stepped.retrace}`, await drawnPixels(page), replayed.frameAt(stepped.retrace));

    await page.evaluate(() => {
      const bar = document.getElementById('walk-time');
      bar.value = '1500';
      bar.dispatchEvent(new Event('change'));
    });
    const sought = await until(page, 'the seek', async () => {
      const s = await walkState(page);
      return !s.seeking && s.retrace >= 0 && s;
    });
    if (sought.retrace !== 89 || !sought.paused) throw new Error(`a seek to 1.5 s gave ${JSON.stringify(sought)}`);
    expectSame('sought to 1.5 s', await drawnPixels(page), replayed.frameAt(sought.retrace));

    await page.locator('#walk-speeds button[data-speed="4"]').click();
    await page.keyboard.press('Space');
    const ended = await until(page, 'the walk to end', result, 30000);
    expectResult('the walk at 4 x', ended, replayed.report);
    expectSame('the walk\'s last picture', await drawnPixels(page), replayed.pixels);
  },

  // A recording chosen on the page does what its link does: the page goes to the link and plays it.
  async 'walk-file'(args, { page, url }) {
    await startGame(page, url);
    const work = mkdtempSync(join(tmpdir(), 'quillmere-walk-'));
    try {
      const file = join(work, 'session.txt');
      writeFileSync(file, ControlsScript);
      const reloaded = page.waitForEvent('load', { timeout: 30000 });
      await page.locator('#world-files').setInputFiles(file);
      await reloaded;
      const packed = page.url().slice(page.url().indexOf('#walk=') + '#walk='.length);
      if (!page.url().startsWith(url + '#walk=') ||
          inflateRawSync(Buffer.from(packed, 'base64url')).toString() !== ControlsScript) {
        throw new Error(`the page went to ${page.url()}`);
      }
      const ended = await until(page, 'the walk to end', result, 60000);
      const replayed = replay(args, ControlsScript);
      expectResult('the walk', ended, replayed.report);
      expectSame('the walk\'s last picture', await drawnPixels(page), replayed.pixels);
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  },

  // A walk recorded on another data set: the page says so before it plays, and plays on when asked.
  async 'walk-other-world'(args, { page, url }) {
    const script = '# A recorded Quillmere session\n# data fnv1a64-0000000000000000\n' + ControlsScript;
    await page.goto(linkOf(url, script));
    const said = await until(page, 'the question', () => page.evaluate(() => {
      const notice = document.getElementById('notice');
      return !notice.hidden && notice.querySelector('.walk-answer') && document.getElementById('notice-text').textContent;
    }));
    if (!/^This walk was recorded on another world \(fnv1a64-0{16}\); this page has fnv1a64-[0-9a-f]{16}/.test(said)) {
      throw new Error(`the page says "${said}"`);
    }
    if (await walkState(page) !== null) throw new Error('the walk plays before it was asked to');
    await page.getByRole('button', { name: 'Play it anyway' }).click();
    const ended = await until(page, 'the walk to end', result, 30000);
    const replayed = replay(args, script);
    expectResult('the walk on another world', ended, replayed.report);
    expectSame('the walk\'s last picture', await drawnPixels(page), replayed.pixels);
  },

  // Links that are not walks: one plain line each, and nothing played or run.
  async 'walk-bad-links'(args, { page, url }) {
    for (const [what, link, line] of BadLinks) {
      await page.goto('about:blank');
      await page.goto(link(url));
      const shown = await until(page, `the line for ${what}`, () => page.evaluate(() => {
        const notice = document.getElementById('notice');
        return !notice.hidden && notice.querySelector('.walk-answer') && document.getElementById('notice-text').textContent;
      }));
      if (line instanceof RegExp ? !line.test(shown) : shown !== line) throw new Error(`${what}: the page says "${shown}"`);
      const acted = await page.evaluate(() => [window.quillmere.walk(), window.quillmere.result(), window.acted]);
      if (acted.some((value) => value !== null && value !== undefined)) {
        throw new Error(`${what}: the page acted on it: ${JSON.stringify(acted)}`);
      }
    }
    // The viewer may play the game instead.
    await page.getByRole('button', { name: 'Play the game' }).click();
    await until(page, 'the game', async () => {
      await page.keyboard.press('Space');
      const w = await world(page);
      return w && w.walkSelected === 1;
    });
  },
};

runPageCase(cases);

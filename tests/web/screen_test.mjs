// The page on the screens players have and when its files fail: the fit, touch targets and a Stat and
// Return on each screen; every page file failing each way; the page opened from disk; the Tab order; a
// fling into the corners. Usage: node screen_test.mjs CASE --page DIR --chromium PATH --replay TOOL
// --data DIR; exit 77 is a skip.
import { join } from 'node:path';

import {
  at, canvasBox, difference, replay, result, runPageCase, settledPixels, startGame, until, world,
} from './browser.mjs';

const StatLabel = { x: 180, y: 470 };
const ReturnArea = { x: 580, y: 450 };

// factor: device pixels a picture pixel, or 0 where the largest size that fits is taken.
const Screens = {
  'phone-upright': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, touch: true, factor: 0 },
  'phone-sideways': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, touch: true, factor: 2 },
  'small-window': { viewport: { width: 500, height: 400 }, deviceScaleFactor: 1, factor: 0 },
  'laptop-150': { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5, factor: 2 },
  'laptop-125': { viewport: { width: 1536, height: 864 }, deviceScaleFactor: 1.25, factor: 2 },
  'desktop': { viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 1, factor: 2 },
};

// The files of the page, each made to fail in every way.
const PageFiles = ['page.css', 'fit.js', 'load.js', 'pointer.js', 'world.js', 'page.js', 'quillmere.js',
                   'quillmere.wasm', 'quillmere.data'];
const Failures = {
  reset: (route) => route.abort('connectionreset'),
  'not found': (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found\n' }),
  'cut short': async (route) => {
    const response = await route.fetch();
    const body = await response.body();
    await route.fulfill({ response, body: body.subarray(0, body.length >> 1) });
  },
};
// Library wording that must never reach the player.
const LibraryWords = /error|exception|undefined|fetch|promise|abort|script error|uncaught/i;

// What the page shows as the reason it stopped loading, once it does.
const failureShown = (page) => page.evaluate(() => {
  const notice = document.getElementById('notice');
  return !notice.hidden && notice.classList.contains('error') && document.getElementById('notice-text').textContent;
});

function expectPlainSentence(text, names) {
  if (!text.includes(names)) throw new Error(`"${text}" does not name ${names}`);
  if (LibraryWords.test(text)) throw new Error(`"${text}" speaks the library's words`);
  if (!/^[A-Z].*[^.]\.$/.test(text) || /[.!?]\s/.test(text)) throw new Error(`"${text}" is not one sentence`);
}

const controlsDisabled = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#bar button')].every((button) => button.disabled));

// A tap (a finger) or an instantaneous click on a picture pixel.
async function press(session, box, point, touch) {
  const p = at(box, point.x, point.y);
  if (touch) {
    const cdp = await session.context.newCDPSession(session.page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    return;
  }
  await session.page.mouse.move(p.x, p.y);
  await session.page.mouse.down();
  await session.page.mouse.up();
}

// Boxes of the canvas and of every control shown, and whether the page can scroll.
const layout = (page) => page.evaluate(() => {
  const box = (element) => {
    const { left, top, right, bottom, height } = element.getBoundingClientRect();
    return { id: element.id, left, top, right, bottom, height };
  };
  const shown = [...document.querySelectorAll('#bar button, #bar p')].filter((e) => e.offsetParent !== null);
  return {
    canvas: box(document.getElementById('screen')), controls: shown.map(box), ratio: devicePixelRatio,
    width: innerWidth, height: innerHeight,
    scrolls: document.scrollingElement.scrollWidth > innerWidth || document.scrollingElement.scrollHeight > innerHeight,
  };
});

function expectFit(name, screen, seen) {
  const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= seen.width + 0.01 && b.bottom <= seen.height + 0.01;
  for (const b of [seen.canvas, ...seen.controls]) {
    if (!inside(b)) throw new Error(`${name}: ${b.id} is not inside the ${seen.width} x ${seen.height} viewport`);
  }
  if (seen.scrolls) throw new Error(`${name}: the page scrolls`);
  const device = (seen.canvas.right - seen.canvas.left) * seen.ratio;
  if (screen.factor) {
    if (Math.abs(device - 640 * screen.factor) > 0.1) {
      throw new Error(`${name}: the picture is ${device} device pixels wide, not ${screen.factor} x 640`);
    }
  } else {
    // As large as fits: the picture touches the viewport's sides or the bar, and is no whole factor.
    const touches = Math.abs(seen.canvas.right - seen.canvas.left - seen.width) < 1 ||
      seen.controls.some((c) => Math.abs(c.top - seen.canvas.bottom) < 8);
    if (!touches || Number.isInteger(device / 640)) throw new Error(`${name}: the picture is not as large as fits`);
  }
  if (screen.touch) {
    const small = seen.controls.find((c) => c.id !== 'help' && c.height < 44);
    if (small) throw new Error(`${name}: ${small.id} is ${small.height} CSS px tall on a touch screen`);
  }
}

// A screen: the picture and the controls inside it, the sharp factor, Stat and then Return, and a turn.
async function onScreen(args, { browser, url }, row) {
  const { viewport, deviceScaleFactor, touch } = Screens[row];
  const context = await browser.newContext({ viewport, deviceScaleFactor, hasTouch: Boolean(touch),
                                             isMobile: Boolean(touch) });
  const page = await context.newPage();
  const session = { context, page };
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await startGame(page, url);
  expectFit(row, Screens[row], await layout(page));
  const box = await canvasBox(page);
  const stat = `key\nwait 500\nmove ${StatLabel.x} ${StatLabel.y}\ndown left\nup left\nwait 3000\n`;
  await press(session, box, StatLabel, Screens[row].touch);
  const statPage = replay(args, stat).pixels;
  if (difference(await settledPixels(page, 1000), statPage).count) throw new Error(`${row}: Stat did not open`);
  await press(session, box, ReturnArea, Screens[row].touch);
  const back = replay(args, `${stat}move ${ReturnArea.x} ${ReturnArea.y}\ndown left\nup left\nwait 3000\n`).pixels;
  if (difference(await settledPixels(page, 1000), back).count) throw new Error(`${row}: Return did not return`);
  // Turned: the picture fits again at once.
  await page.setViewportSize({ width: viewport.height, height: viewport.width });
  await page.waitForTimeout(100);
  const turned = await layout(page);
  if (turned.canvas.right > turned.width + 0.01 || turned.canvas.bottom > turned.height + 0.01) {
    throw new Error(`${row}: turned, the picture no longer fits`);
  }
  if (problems.length) throw new Error(`${row}: the page threw: ${problems.join('; ')}`);
  await context.close();
}

// A page file failing each way: the page says so in one plain sentence within 5 s.
async function fileFails({ browser, url }, file) {
  const context = await browser.newContext();
  for (const [how, fail] of Object.entries(Failures)) {
    const page = await context.newPage();
    await page.route(`**/${file}`, fail);
    await page.goto(url);
    const shown = await until(page, `the failure of ${file} (${how})`, failureShown, 5000);
    expectPlainSentence(shown, file);
    if (!await controlsDisabled(page)) throw new Error(`${file} (${how}): the bar's controls are live`);
    await page.close();
  }
  await context.close();
}

const cases = {
  // The screens side by side, each in a browser window of its own.
  screens: async (args, session) => {
    await Promise.all(Object.keys(Screens).map((row) => onScreen(args, session, row)));
  },
  // One file after another: each load is short, and side by side they only wait on each other.
  'load-failures': async (args, session) => {
    for (const file of PageFiles) await fileFails(session, file);
  },

  // The WebAssembly served as a web page is no WebAssembly.
  async 'wrong-type'(args, { page, url }) {
    await page.route('**/quillmere.wasm', (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html>' }));
    await page.goto(url);
    expectPlainSentence(await until(page, 'the failure', failureShown, 5000), 'quillmere.wasm');
  },

  // Opened from disk the page asks for a web server; with JavaScript off it says it needs it.
  async 'from-disk'(args, { page, browser }) {
    await page.goto('file://' + join(args.page, 'index.html'));
    const shown = await until(page, 'the message', failureShown, 5000);
    if (!/web server/.test(shown) || !/make serve/.test(shown)) throw new Error(`from disk the page says "${shown}"`);
    if (!await controlsDisabled(page)) throw new Error('from disk, the bar\'s controls are live');
    const context = await browser.newContext({ javaScriptEnabled: false });
    const off = await context.newPage();
    await off.goto('file://' + join(args.page, 'index.html'));
    const said = await off.locator('noscript p').evaluate((p) => p.offsetParent !== null && p.textContent);
    if (!said || !/JavaScript/.test(said)) throw new Error('without JavaScript the page says nothing');
  },

  // Tab goes round the canvas and every control; a pressed button gives the keys back to the game.
  async 'tab-order'(args, { page, url }) {
    await page.goto(url);
    await until(page, 'the controls', () => page.evaluate(() => !document.getElementById('save-picture').disabled));
    // A click on a button, then a key: the key answers the introduction, not the button.
    await Promise.all([page.waitForEvent('download'), page.locator('#save-picture').click()]);
    if (await page.evaluate(() => document.activeElement.id) !== 'screen') {
      throw new Error('a pressed button keeps the keys');
    }
    await page.keyboard.press('Space');
    await until(page, 'the first frame', async () => (await world(page))?.walkSelected === 1);
    const expected = await page.evaluate(() => ['screen',
      ...[...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent !== null).map((b) => b.id)]);
    // Twice round, the browser's own stop between the rounds left out.
    const reached = [];
    for (let i = 0; i < 2 * expected.length + 2; ++i) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => document.activeElement.id);
      if (id) reached.push(id);
    }
    const round = reached.slice(reached.indexOf('screen')).slice(0, expected.length);
    if (round.join() !== expected.join()) throw new Error(`Tab reaches ${reached.join(', ')}`);
  },

  // A fling past a corner leaves the game's pointer in that corner; in the top-left one the right
  // button is the exit gesture.
  async 'corner-fling'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    const fling = async (from, to) => {
      const p = at(box, from.x, from.y);
      await page.mouse.move(p.x, p.y);
      await page.mouse.move(to.x, to.y, { steps: 3 });
    };
    const readsAt = (x, y) => until(page, `the pointer at (${x}, ${y})`, async () => {
      const w = await world(page);
      return w.mouseX === x && w.mouseY === y;
    }, 3000);
    await fling({ x: 600, y: 300 }, { x: box.x + box.width + 40, y: box.y + box.height + 60 });
    await readsAt(639, 479);
    // Past the corner, but inside the window: a bar of several lines leaves little room above the picture.
    await fling({ x: 40, y: 30 }, { x: Math.max(1, box.x - 50), y: Math.max(1, box.y - 25) });
    await readsAt(0, 0);
    await page.mouse.down({ button: 'right' });
    const ended = await until(page, 'the end of the run', result, 3000);
    await page.mouse.up({ button: 'right' });
    if (ended.end !== 'gesture') throw new Error(`the run ended as ${JSON.stringify(ended)}`);
  },
};

runPageCase(cases);

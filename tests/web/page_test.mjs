// The page in a real Chromium, against the replay tool's pictures of the same inputs.
// Usage: node page_test.mjs CASE --page DIR --chromium PATH --replay TOOL --data DIR; exit 77 is a skip.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  at, canvasBox, canvasPixels, decodePng, difference, expectCursorBlinking, replay, result, runPageCase,
  settledPixels, shownPixels, startGame, until, world,
} from './browser.mjs';

const StatLabel = { x: 180, y: 470 };
const OptionsArea = { x: 480, y: 450 };
// East of the hero, in the fastest walking zone.
const EastOfHero = { x: 500, y: 240 };

// The hero's place in world pixels: the view's cell and its pixel offset on both axes.
const place = (w) => ({ x: 32 * w.viewColumn + w.pixelOffsetX, y: 32 * w.viewRow + w.pixelOffsetY });
const moved = (a, b) => a.x !== b.x || a.y !== b.y;

function expectSame(what, canvas, picture) {
  const { count, first } = difference(canvas, picture);
  if (count) {
    throw new Error(`${what}: ${count} pixels differ from the replay's, the first at (${first.x}, ${first.y})`);
  }
}

function expectMoved(before, after, what) {
  if (!moved(place(before), place(after))) {
    throw new Error(`${what}: the hero did not move (${JSON.stringify(after)})`);
  }
}

// The mouse clicks a picture pixel with no time between press and release: both reach the page in one
// task, so no poll of the game can come between them.
async function clickAt(page, box, point) {
  const p = at(box, point.x, point.y);
  await page.mouse.move(p.x, p.y);
  await page.evaluate(({ x, y }) => {
    const canvas = document.getElementById('screen');
    const event = (type, buttons) => new PointerEvent(type, {
      bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons, pointerId: 1,
      pointerType: 'mouse', isPrimary: true,
    });
    canvas.dispatchEvent(event('pointerdown', 1));
    canvas.dispatchEvent(event('pointerup', 0));
  }, p);
}

// The mouse presses a picture pixel for a tenth of a second.
async function heldClickAt(page, box, point) {
  const p = at(box, point.x, point.y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.waitForTimeout(100);
  await page.mouse.up();
}

// What a case's browser needs beyond the default 800 x 600 window.
const ContextOptions = {
  'intro-tap': { hasTouch: true },
  'touch-walk': { hasTouch: true },
  'stat-click': { viewport: { width: 1400, height: 1100 } },
};

// Lit pixels of the text screen's row (0..24) on the canvas: its 16 picture lines from the top margin.
function litInTextRow(pixels, row) {
  let lit = 0;
  for (let y = 40 + 16 * row; y < 56 + 16 * row; ++y) {
    for (let x = 0; x < 640; ++x) if (pixels[3 * (y * 640 + x)] > 0) ++lit;
  }
  return lit;
}

const cases = {
  // The introduction is on the canvas, its first and last lines, and a tap there is the key it waits for.
  async 'intro-tap'(args, { page, url, context }) {
    await page.goto(url);
    const intro = await until(page, 'the introduction', async () => {
      const pixels = await canvasPixels(page);
      return litInTextRow(pixels, 0) > 0 && litInTextRow(pixels, 18) > 0 && pixels;
    });
    if (litInTextRow(intro, 20) !== 0) throw new Error('the introduction has more lines than it should');
    await expectCursorBlinking(page);
    const box = await canvasBox(page);
    const p = at(box, 320, 240);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await until(page, 'the first frame after the tap', async () => {
      const w = await world(page);
      return w && w.walkSelected === 1 && (w.mouseX !== 0 || w.mouseY !== 0);
    });
  },

  // The first frame is the replay tool's first frame, pointer and all.
  async 'first-frame'(args, { page, url }) {
    await startGame(page, url);
    const canvas = await settledPixels(page);
    const { pixels } = replay(args, 'key\nwait 500\n');
    expectSame('the first frame', canvas, pixels);
    expectSame('the first frame on the screen', await shownPixels(page), pixels);
    // Save picture downloads the same picture as a PNG.
    const [download] = await Promise.all([
      page.waitForEvent('download'), page.locator('#save-picture').click()]);
    if (!/^quillmere-.*\.png$/.test(download.suggestedFilename())) {
      throw new Error(`saved as ${download.suggestedFilename()}`);
    }
    expectSame('the saved picture', decodePng(readFileSync(await download.path())), pixels);
  },

  // Holding the left button with the mouse east of the hero walks him; letting go stops him.
  async 'mouse-walk'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    const start = await world(page);
    const p = at(box, EastOfHero.x, EastOfHero.y);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.waitForTimeout(500);
    // Released outside the canvas: the game must still see the button go up.
    await page.mouse.move(5, 5);
    await page.mouse.up();
    const walked = await until(page, 'the walk to end', async () => {
      const w = await world(page);
      return w.mouseButtons === 0 && w;
    });
    expectMoved(start, walked, 'walking with the mouse');
    await page.waitForTimeout(300);
    if (moved(place(walked), place(await world(page)))) throw new Error('the hero walked on after the release');
  },

  // An instantaneous click on Stat opens the stat page, which is the replay tool's picture of it.
  // The window is big enough for twice the picture: the click goes through the CSS scale.
  async 'stat-click'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    if (box.scale !== 2) throw new Error(`the picture is scaled ${box.scale} times, not twice`);
    await clickAt(page, box, StatLabel);
    const canvas = await settledPixels(page, 1000);
    const pointed = `key\nwait 500\nmove ${StatLabel.x} ${StatLabel.y}\n`;
    expectSame('the stat page', canvas, replay(args, `${pointed}down left\nup left\nwait 3000\n`).pixels);
    // Not merely the world with the pointer on the label: the click was not lost.
    if (!difference(canvas, replay(args, `${pointed}wait 3000\n`).pixels).count) {
      throw new Error('the stat page did not open');
    }
  },

  // Options on the stat page ends the run with status 0, the page offers another, and the exit gesture
  // ends that one.
  async 'run-ends'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    await heldClickAt(page, box, StatLabel);
    await settledPixels(page, 1000);
    if (await result(page) !== null) throw new Error('the run ended before Options');
    await heldClickAt(page, box, OptionsArea);
    const end = await until(page, 'the end of the run', result);
    if (end.end !== 'options' || end.status !== 0 || end.message !== '') {
      throw new Error(`the run ended as ${JSON.stringify(end)}`);
    }
    // Play again: the new run waits at its introduction, whatever keys the last run saw, until a key.
    await page.locator('#play-again').click();
    // A busy machine may take a while to print it; once printed, it must stay until a key.
    await until(page, 'the second run\'s introduction', async () => litInTextRow(await canvasPixels(page), 18) > 0);
    await page.waitForTimeout(500);
    const intro = await canvasPixels(page);
    if (!litInTextRow(intro, 18) || (await world(page)).walkSelected !== 0) {
      throw new Error('the second run did not wait at its introduction');
    }
    await page.keyboard.press('Space');
    await until(page, 'the second run\'s first frame', async () => (await world(page)).walkSelected === 1);
    // The exit gesture ends the second run: the right button with the pointer on the top-left pixel.
    const corner = at(box, 0, 0);
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.down({ button: 'right' });
    const gesture = await until(page, 'the end of the second run', result);
    await page.mouse.up({ button: 'right' });
    if (gesture.end !== 'gesture' || gesture.status !== 0) {
      throw new Error(`the second run ended as ${JSON.stringify(gesture)}`);
    }
  },

  // A session played to its end through the stat page's Options, saved with Save session afterwards,
  // replays to the picture the page ended on.
  async 'saved-session-to-end'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    const p = at(box, EastOfHero.x, EastOfHero.y);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.waitForTimeout(400);
    await page.mouse.up();
    // Walk mode lets go of the pointer's range before the menu bar can be clicked.
    await until(page, 'the walk to end', async () => (await world(page)).mouseButtons === 0);
    await clickAt(page, box, StatLabel);
    await settledPixels(page, 1000);
    await heldClickAt(page, box, OptionsArea);
    await until(page, 'the end of the run', result);
    const canvas = await settledPixels(page);
    const [download] = await Promise.all([
      page.waitForEvent('download'), page.locator('#save-session').click()]);
    const replayed = replay(args, readFileSync(await download.path(), 'utf8'));
    if (replayed.report.end !== 'options') {
      throw new Error(`the saved session replays to ${replayed.report.end}`);
    }
    expectSame('the saved session\'s last picture', canvas, replayed.pixels);
  },

  // A finger held east of the hero walks him; a second finger that comes, moves and lifts changes
  // nothing; lifting the first stops him.
  async 'touch-walk'(args, { page, url, context }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    const cdp = await context.newCDPSession(page);
    const start = await world(page);
    const first = { ...at(box, EastOfHero.x, EastOfHero.y), id: 1 };
    const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    await touch('touchStart', [first]);
    await page.waitForTimeout(250);
    const second = { ...at(box, 100, 100), id: 2 };
    await touch('touchStart', [first, second]);
    const moved2 = { ...second, ...at(box, 120, 400) };
    await touch('touchMove', [first, moved2]);
    // The points of a touchEnd are the ones that lift.
    await touch('touchEnd', [moved2]);
    await page.waitForTimeout(250);
    const walking = await world(page);
    if (walking.mouseButtons !== 1 || walking.mouseX < 320) {
      throw new Error(`the second finger took the pointer: ${JSON.stringify(walking)}`);
    }
    await touch('touchEnd', []);
    const walked = await until(page, 'the walk to end', async () => {
      const w = await world(page);
      return w.mouseButtons === 0 && w;
    });
    expectMoved(start, walked, 'walking with a finger');
  },

  // While the tab is hidden the game stands still, and hiding lets go of the button as leaving the window
  // does; when the tab comes back the hero stands where he stood, the button still held counts only once
  // pressed again, and the game goes on at its own pace without making up the hidden time.
  async 'hidden-tab'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    const p = at(box, EastOfHero.x, EastOfHero.y + 20);
    const setHidden = (hidden) => page.evaluate((hidden) => {
      for (const [name, value] of [['hidden', hidden], ['visibilityState', hidden ? 'hidden' : 'visible']]) {
        Object.defineProperty(document, name, { configurable: true, get: () => value });
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const walks = async () => {
      const w0 = await world(page);
      await page.waitForTimeout(300);
      expectMoved(w0, await world(page), 'walking');
    };
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await walks();
    const clock = () => page.evaluate(() => Module.page.now());
    const clockBefore = await clock();
    await setHidden(true);
    // The reading that sees the button up makes its step as the tab hides.
    const hiddenAt = JSON.stringify(await until(page, 'the release', async () => {
      const w = await world(page);
      return w.mouseButtons === 0 && w;
    }));
    await page.waitForTimeout(1500);
    if (JSON.stringify(await world(page)) !== hiddenAt) {
      throw new Error('the game went on while the tab was hidden');
    }
    await setHidden(false);
    // The game's clock leaves the hidden time out: it stood still for the 1.5 s.
    const clockGone = await clock() - clockBefore;
    if (!(clockGone >= 0 && clockGone < 500)) {
      throw new Error(`the page's clock moved ${clockGone} ms over 1.5 s hidden`);
    }
    // The button is still down: moving with it held walks nowhere.
    await page.mouse.move(p.x + 10, p.y);
    await page.waitForTimeout(300);
    const back = await world(page);
    if (moved(place(back), place(JSON.parse(hiddenAt))) || back.mouseButtons !== 0) {
      throw new Error(`back on the tab the hero moved: ${JSON.stringify(back)} after ${hiddenAt}`);
    }
    // And the game plays on: a new press walks again.
    await page.mouse.up();
    await page.mouse.down();
    await walks();
    await page.mouse.up();
  },

  // The page's "Save session" gives the run so far as a replay script: replayed, it ends on the page's
  // own picture and world. Walks held for different times, then the pointer left still.
  async 'saved-session'(args, { page, url }) {
    await startGame(page, url);
    const box = await canvasBox(page);
    for (const [x, y, held] of [[500, 240, 400], [200, 120, 250], [330, 300, 600]]) {
      const p = at(box, x, y);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.waitForTimeout(held);
      await page.mouse.up();
      await until(page, 'the walk to end', async () => (await world(page)).mouseButtons === 0);
    }
    const still = at(box, 420, 180);
    await page.mouse.move(still.x, still.y);
    const canvas = await settledPixels(page, 500);
    const live = await world(page);
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.evaluate(() => document.getElementById('save-session').click()),
    ]);
    const script = readFileSync(await download.path(), 'utf8');
    if (!/^# data fnv1a64-[0-9a-f]{16}$/m.test(script)) {
      throw new Error(`the session has no data set line:\n${script}`);
    }
    const replayed = replay(args, script);
    expectSame('the replayed session', canvas, replayed.pixels);
    if (JSON.stringify(replayed.report.world) !== JSON.stringify(live)) {
      const [ours, theirs] = [replayed.report.world, live].map((w) => JSON.stringify(w));
      throw new Error(`the replay ends in ${ours}, the page in ${theirs}`);
    }
  },

  // A world file with no numbers in it ends the run as an error: its one line on the page and in result().
  async 'data-error'(args, { page, url }) {
    const script = readFileSync(join(args.page, 'quillmere.js'), 'latin1');
    const [, start, end] = /"filename":"\/data\/demo\.map","start":(\d+),"end":(\d+)/.exec(script);
    await page.route('**/quillmere.data', async (route) => {
      const body = Buffer.from(await (await route.fetch()).body());
      body.fill(0x20, Number(start), Number(end));
      await route.fulfill({ body, contentType: 'application/octet-stream' });
    });
    await page.goto(url);
    await page.keyboard.press('Space');
    const ended = await until(page, 'the error', result);
    if (ended.end !== 'error' || ended.status !== 1 || !/^quillmere: .*demo\.map/.test(ended.message)) {
      throw new Error(`the run ended as ${JSON.stringify(ended)}`);
    }
    const shown = await page.locator('#notice-text').textContent();
    if (shown !== ended.message) throw new Error(`the page shows "${shown}", not the error line`);
  },
};

runPageCase(cases, ContextOptions);

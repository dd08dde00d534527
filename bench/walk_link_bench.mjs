// The length of a shared walk's link: a 60-second session played on the page in Chromium as a player
// plays it (the pointer swept in small steps 30 times a second, walks held and steered, the stat
// page opened and left), then window.quillmere.shareLink(); once with the pointer swept at an even pace,
// once speeding up and slowing down as a hand does. Prints Markdown rows; fails when a session did not
// happen as described or its link does not unpack to it.
// Usage: node bench/walk_link_bench.mjs --page DIR (run by make bench)
import { inflateRawSync } from 'node:zlib';

import { canvasBox, canvasPixels, difference, openPage, options, startGame, world } from '../tests/web/browser.mjs';

const SessionMs = 60000;
const GoalCharacters = 2000;
const StatLabel = { x: 180, y: 470 };
const ReturnArea = { x: 580, y: 450 };
// A step of a sweep every two retraces' time, each due at its own moment from the sweep's start, so that
// the round trip to the browser does not spread the steps over one, two or three retraces.
const StepMs = 100 / 3;

// How far along a sweep the pointer is at t (0..1) of its time.
const Paces = { 'at an even pace': (t) => t, 'eased in and out': (t) => t * t * (3 - 2 * t) };

// How long a script lasts, in milliseconds: its waits, and its retraces as the replay reads them (each
// ends on the first whole millisecond of the retrace it reaches, 60 a second).
function lengthMs(script) {
  let ms = 0;
  for (const [, command, count] of script.matchAll(/^(wait|retraces) (\d+)$/gm)) {
    ms = command === 'wait' ? ms + Number(count) : Math.ceil(((Math.floor((ms * 60) / 1000) + Number(count)) * 1000) / 60);
  }
  return ms;
}

async function linkRow(pageFolder, paceName) {
  const pace = Paces[paceName];
  const session = await openPage({ page: pageFolder, chromium: '/usr/bin/chromium' });
  const { page } = session;
  try {
    await startGame(page, session.url);
    const started = Date.now();
    const box = await canvasBox(page);
    const pointer = { x: 320, y: 240 };
    const to = (x, y) => ({ x: box.x + (x + 0.5) * box.scale, y: box.y + (y + 0.5) * box.scale });

    // The pointer swept to (x, y) over about ms, a step at a time.
    async function sweep(x, y, ms) {
      const steps = Math.max(1, Math.round(ms / StepMs));
      const from = { ...pointer };
      const begun = Date.now();
      for (let i = 1; i <= steps; ++i) {
        pointer.x = Math.round(from.x + (x - from.x) * pace(i / steps));
        pointer.y = Math.round(from.y + (y - from.y) * pace(i / steps));
        const p = to(pointer.x, pointer.y);
        await page.mouse.move(p.x, p.y);
        await page.waitForTimeout(Math.max(0, begun + i * StepMs - Date.now()));
      }
    }
    const place = (w) => `${w.viewColumn},${w.viewRow},${w.pixelOffsetX},${w.pixelOffsetY}`;

    // A walk: the pointer to a side of the hero, the button held while the pointer is steered.
    const walks = [[500, 240, 430, 300], [330, 90, 250, 120], [150, 250, 140, 330], [320, 400, 420, 380],
                   [520, 160, 480, 100], [120, 140, 200, 100], [420, 330, 500, 260], [260, 380, 180, 330]];
    let moved = 0;
    let walked = 0;
    let statShown = false;
    for (const [x, y, steerX, steerY] of walks) {
      if (Date.now() - started > SessionMs - 6000) break;
      if (walked === 4) {
        // The stat page, halfway: opened from the menu bar, looked at, left by its return area.
        await sweep(StatLabel.x, StatLabel.y, 1000);
        const before = await canvasPixels(page);
        await page.mouse.down();
        await page.mouse.up();
        await page.waitForTimeout(3500);
        statShown = difference(before, await canvasPixels(page)).count > 100000;
        await sweep(ReturnArea.x, ReturnArea.y, 1200);
        await page.mouse.down();
        await page.mouse.up();
        await page.waitForTimeout(1500);
      }
      const before = place(await world(page));
      await sweep(x, y, 800);
      await page.mouse.down();
      await page.waitForTimeout(800);
      await sweep(steerX, steerY, 2400);
      await page.waitForTimeout(500);
      await page.mouse.up();
      await page.waitForTimeout(1200);
      if (place(await world(page)) !== before) ++moved;
      ++walked;
    }
    // The last move ends the session at 60 s: the script holds the time up to its last change.
    await page.waitForTimeout(Math.max(0, SessionMs - 600 - (Date.now() - started)));
    await sweep(pointer.x + 20, pointer.y, 600);
    await page.waitForTimeout(200);

    const [script, link] = await page.evaluate(async () => [window.quillmere.session(), await window.quillmere.shareLink()]);
    const packed = link.slice(link.indexOf('#walk=') + '#walk='.length);
    const scriptMs = lengthMs(script);
    const moves = (script.match(/^(move|by) /gm) || []).length;
    const problems = [];
    if (moved < 6) problems.push(`only ${moved} of ${walked} walks moved the hero`);
    if (!statShown) problems.push('the stat page was not shown');
    if (scriptMs < SessionMs - 1000) problems.push(`the session is ${scriptMs} ms long, not ${SessionMs}`);
    if (inflateRawSync(Buffer.from(packed, 'base64url')).toString() !== script) problems.push('the link does not unpack to the session');
    if (problems.length) throw new Error(`${paceName}: ${problems.join('; ')}`);

    const verdict = link.length <= GoalCharacters ? 'met' : 'missed';
    return `| a shared walk's link, the pointer swept ${paceName}: ${(scriptMs / 1000).toFixed(1)} s, ${walked} walks and the stat page, ${moves} pointer moves; script ${script.length} bytes, deflated ${Buffer.from(packed, 'base64url').length} bytes, address ${link.length - packed.length} characters | ${link.length} characters | at most ${GoalCharacters} | ${verdict} |`;
  } finally {
    await session.close();
  }
}

const args = options(process.argv.slice(2), ['page']);
const rows = [];
for (const paceName of Object.keys(Paces)) rows.push(await linkRow(args.page, paceName));
console.log(`
| row | figure | goal | |
|---|---|---|---|
${rows.join('\n')}
`);

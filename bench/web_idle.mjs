// The page left alone: the CPU time Chromium's renderer takes over 20 s on the text screen (the
// introduction waiting for its key), on the world screen and on the status page, from Chromium's own
// process figures (SystemInfo.getProcessInfo), summed over its renderer processes. Each screen is checked
// to be there before and after its 20 s, the text screen's cursor to be blinking on the screen and
// nothing else to change; a run that does not reach a screen, or whose screen changes, fails. Run by
// `make bench` through scripts/web.sh bench.
// Usage: node bench/web_idle.mjs --page DIR
import {
  canvasBox, canvasPixels, changedLines, expectCursorBlinking, openPage, options, settledPixels, until, world,
} from '../tests/web/browser.mjs';

const Seconds = 20;
const Settle = 5;
const Goals = { text: 2, world: 1.5, stat: 1.5 };  // per cent of a core
const StatLabel = { x: 180, y: 470 };

// CPU seconds so far of Chromium's processes of one type.
async function cpuSeconds(cdp, type) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === type).reduce((sum, p) => sum + p.cpuTime, 0);
}

// Per cent of a core each process type took over the next Seconds, the page untouched, after Settle
// seconds for what a screen's start leaves running (the page's loading, the compiler's optimising pass
// over the WebAssembly in the background, a fade).
async function idleCpu(page, cdp) {
  const types = ['renderer', 'GPU', 'browser'];
  await page.waitForTimeout(Settle * 1000);
  const before = await Promise.all(types.map((type) => cpuSeconds(cdp, type)));
  const start = Date.now();
  await page.waitForTimeout(Seconds * 1000);
  const after = await Promise.all(types.map((type) => cpuSeconds(cdp, type)));
  const elapsed = (Date.now() - start) / 1000;
  return Object.fromEntries(types.map((type, i) => [type, (100 * (after[i] - before[i])) / elapsed]));
}

const onTextScreen = async (page) => {
  const w = await world(page);
  return !w || w.walkSelected !== 1;
};
const onWorldScreen = async (page) => {
  const w = await world(page);
  return Boolean(w && w.walkSelected === 1 && (w.mouseX !== 0 || w.mouseY !== 0));
};
const differing = (a, b) => {
  let count = 0;
  for (let i = 0; i < a.length; ++i) count += a[i] !== b[i];
  return count;
};

const args = options(process.argv.slice(2), ['page']);
const session = await openPage({ page: args.page, chromium: '/usr/bin/chromium' });
const rows = {};
try {
  const { page } = session;
  const cdp = await session.context.browser().newBrowserCDPSession();
  await page.goto(session.url);
  const textPicture = await until(page, 'the introduction on the canvas', async () => {
    const pixels = await canvasPixels(page);
    return (await onTextScreen(page)) && pixels.some((v) => v > 0) && pixels;
  });
  rows.text = await idleCpu(page, cdp);
  if (!(await onTextScreen(page))) throw new Error('the text screen went away by itself');
  // What the row measures is a blinking cursor, and nothing else changing.
  if (changedLines(textPicture, await canvasPixels(page)).length > 2) {
    throw new Error('the text screen changed while left alone');
  }
  await expectCursorBlinking(page);

  await until(page, 'the first world frame', async () => {
    await page.keyboard.press('Space');
    return onWorldScreen(page);
  });
  const worldPicture = await settledPixels(page);
  const before = await world(page);
  rows.world = await idleCpu(page, cdp);
  if (JSON.stringify(await world(page)) !== JSON.stringify(before)) throw new Error('the world changed while left alone');

  const box = await canvasBox(page);
  await page.mouse.click(box.x + (StatLabel.x + 0.5) * box.scale, box.y + (StatLabel.y + 0.5) * box.scale);
  const statPicture = await settledPixels(page, 1000);
  if (differing(statPicture, worldPicture) < statPicture.length / 4) throw new Error('the status page did not open');
  rows.stat = await idleCpu(page, cdp);
  if (differing(await canvasPixels(page), statPicture) !== 0) throw new Error('the status page changed while left alone');
} finally {
  await session.close();
}

const pct = (v) => `${v.toFixed(2)} %`;
const row = (what, key) =>
  `| page idle ${Seconds} s, ${what}: renderer (GPU process, browser) | ${pct(rows[key].renderer)} (${pct(rows[key].GPU)}, ${pct(rows[key].browser)}) | at most ${Goals[key]} % | ${rows[key].renderer <= Goals[key] ? 'met' : 'missed'} |`;
console.log(`
| row | CPU of a core | goal | |
|---|---|---|---|
${row('the text screen (the introduction)', 'text')}
${row('the world screen', 'world')}
${row('the status page', 'stat')}
`);

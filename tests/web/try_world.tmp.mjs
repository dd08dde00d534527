import { openPage, until, world, canvasBox, at } from './browser.mjs';
const args = { page: '../../build/web', chromium: '/usr/bin/chromium' };
const folder = process.argv[2];
const bad = process.argv[3];
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
const files = (f) => readdirSync(f).flatMap((n) => statSync(join(f, n)).isDirectory() ? files(join(f, n)) : [join(f, n)]);
for (const [label, viewport] of [['desktop', { width: 1280, height: 800 }], ['phone', { width: 390, height: 844 }]]) {
  const s = await openPage(args, { viewport, hasTouch: label === 'phone' });
  const { page, url } = s;
  await page.goto(url);
  await until(page, 'first', async () => { await page.keyboard.press('Space'); return (await world(page))?.walkSelected === 1; });
  await page.screenshot({ path: `/tmp/hwp_try/${label}-0.png` });
  await page.locator('#world-files').setInputFiles(files(bad));
  await until(page, 'problems', async () => /not played/.test(await page.locator('#world-status').textContent()), 20000);
  await page.screenshot({ path: `/tmp/hwp_try/${label}-1-broken.png` });
  // the stat page open, then a world given
  const box = await canvasBox(page);
  const p = at(box, 180, 470);
  await page.mouse.move(p.x, p.y); await page.mouse.down(); await page.waitForTimeout(100); await page.mouse.up();
  await page.waitForTimeout(1500);
  await page.screenshot({ path: `/tmp/hwp_try/${label}-2-stat.png` });
  const t0 = Date.now();
  await page.locator('#world-files').setInputFiles(files(folder));
  await until(page, 'playing', async () => /^Playing/.test(await page.locator('#world-status').textContent()), 20000);
  console.log(label, 'converted in', Date.now() - t0, 'ms');
  await until(page, 'intro', async () => (await world(page))?.walkSelected === 0, 20000);
  await page.screenshot({ path: `/tmp/hwp_try/${label}-3-intro.png` });
  await until(page, 'first', async () => { await page.keyboard.press('Space'); return (await world(page))?.walkSelected === 1; });
  await page.waitForTimeout(800);
  await page.screenshot({ path: `/tmp/hwp_try/${label}-4-world.png` });
  console.log(label, 'problems', s.problems);
  await s.close();
}

// The page's pictures for the README: the first frame in a desktop browser window, and on a phone held
// upright (taken at its three device pixels a CSS pixel, kept at its CSS size).
// Usage: node tools/page_pictures.mjs PAGE_DIR OUT_DIR   (exit 77: no page or no Chromium to take them with)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { openPage, runTest, settledPixels, startGame } from '../tests/web/browser.mjs';

const Shots = [
  { name: 'web-page', context: { viewport: { width: 760, height: 560 } } },
  { name: 'web-phone', width: 390,
    context: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true } },
];

const [folder, out] = process.argv.slice(2);
runTest(async () => {
  if (!folder || !out) throw new Error('usage: node tools/page_pictures.mjs PAGE_DIR OUT_DIR');
  const work = mkdtempSync(join(tmpdir(), 'quillmere-page-pictures-'));
  try {
    for (const { name, width, context } of Shots) {
      const session = await openPage({ page: folder, chromium: '/usr/bin/chromium' }, context);
      try {
        await startGame(session.page, session.url);
        await settledPixels(session.page);
        const shot = join(work, `${name}.png`);
        await session.page.screenshot({ path: shot });
        const resize = width ? ['-filter', 'box', '-resize', `${width}x`] : [];
        execFileSync('convert', [shot, ...resize, '-colors', '256', '-define', 'png:compression-level=9',
                                 `PNG8:${join(out, name)}.png`]);
      } finally {
        await session.close();
      }
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

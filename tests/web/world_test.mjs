// A world of the player's own on the page, in a real Chromium: a changed island given as a zipped data folder,
// as the files of its export and by ?world=, each played to the replay tool's first frame of that world; a
// broken world listed in check's own lines and not played; and hostile archives refused in one line each.
// Usage: node world_test.mjs CASE --page DIR --chromium PATH --replay TOOL --data DIR --tool DATA-TOOL
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { crc32, deflateRawSync } from 'node:zlib';

import { canvasPixels, difference, openPage, options, replay, runTest, settledPixels, until, world } from './browser.mjs';

const FirstFrame = 'key\nwait 500\n';
const MapValues = 96 * 96;
const Grass = '14';

// A zip archive of { name, bytes, stored, mode, size (the size declared), latin1 (the name's encoding) } members.
function zip(members) {
  const local = [], central = [];
  let at = 0;
  for (const m of members) {
    const name = Buffer.from(m.name, m.latin1 ? 'latin1' : 'utf8');
    const packed = m.stored ? m.bytes : deflateRawSync(m.bytes);
    const fields = (signature, extra) => {
      const head = Buffer.alloc(extra ? 46 : 30);
      let i = 0;
      const put = (size, value) => { head[`writeUInt${size * 8}LE`](value, i); i += size; };
      put(4, signature);
      if (extra) put(2, 3 << 8 | 20);
      put(2, 20); put(2, 0); put(2, m.stored ? 0 : 8); put(4, 0);
      put(4, crc32(m.bytes)); put(4, packed.length); put(4, m.size ?? m.bytes.length); put(2, name.length); put(2, 0);
      if (extra) { put(2, 0); put(2, 0); put(2, 0); put(4, ((m.mode ?? 0o100644) << 16) >>> 0); put(4, at); }
      return head;
    };
    local.push(fields(0x04034b50, false), name, packed);
    central.push(fields(0x02014b50, true), name);
    at += 30 + name.length + packed.length;
  }
  const directory = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(at, 16);
  return Buffer.concat([...local, directory, end]);
}

// Every file under a folder, by its path inside it.
function filesOf(folder, under = '') {
  const files = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) files.push(...filesOf(path, `${under}${name}/`));
    else files.push({ name: `${under}${name}`, bytes: readFileSync(path), path });
  }
  return files;
}

// The island with another ground: grass on every cell of the first layer (the village square's paving gone),
// so that its first frame is not the island's.
function changedIsland(args, work) {
  const folder = join(work, 'my-world');
  cpSync(args.data, folder, { recursive: true });
  const map = join(folder, 'demo.map');
  let seen = -3;  // the width and the height come first
  writeFileSync(map, readFileSync(map, 'latin1').replace(/\d+/g, (value) => {
    ++seen;
    return seen >= 0 && seen < MapValues ? Grass : value;
  }));
  return folder;
}

// The page at `query`, the world given by `give` (or by the address), then a key at its introduction: the
// world's first frame, compared with the replay tool's of the same data folder. Returns the open session.
async function playsFirstFrame(args, folder, { query = '', before = async () => {}, give = async () => {} }) {
  const session = await openPage(args);
  try {
    const { page, url } = session;
    await before(page);
    await page.goto(url + query);
    await give(page);
    await until(page, 'the world to be played', async () => /^Playing /.test(await statusOf(page)), 20000);
    // A new run: its introduction waits for a key.
    await until(page, 'the new run\'s introduction', async () => (await world(page))?.walkSelected === 0, 20000);
    await until(page, 'the world\'s first frame', async () => {
      await page.keyboard.press('Space');
      const w = await world(page);
      return w && w.walkSelected === 1 && (w.mouseX !== 0 || w.mouseY !== 0);
    });
    const canvas = await settledPixels(page);
    const expected = replay({ ...args, data: folder }, FirstFrame).pixels;
    const { count, first } = difference(canvas, expected);
    if (count) {
      throw new Error(`${count} pixels differ from the replay's first frame, the first at (${first.x}, ${first.y})`);
    }
    if (!difference(expected, replay(args, FirstFrame).pixels).count) {
      throw new Error('the changed world looks like the island');
    }
    if (session.problems.length) throw new Error(`the page threw: ${session.problems.join('; ')}`);
    return session;
  } catch (error) {
    await session.close();
    throw error;
  }
}

const statusOf = (page) => page.locator('#world-status').textContent();
const problemsOf = (page) => page.locator('#world-problems li').allTextContents();

// Drops files on the page as a drag from the desktop would, without folders: one drop a list, all of them
// one after another in the same task.
async function drop(page, ...drops) {
  await page.evaluate((given) => {
    for (const files of given) {
      const transfer = new DataTransfer();
      for (const { name, base64 } of files) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name));
      }
      document.body.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  }, drops.map((files) => files.map(({ name, bytes }) => ({ name, base64: Buffer.from(bytes).toString('base64') }))));
}

// The island's run on the page, past its introduction.
async function islandPlaying(args) {
  const session = await openPage(args);
  const { page, url } = session;
  await page.goto(url);
  await until(page, 'the island\'s first frame', async () => {
    await page.keyboard.press('Space');
    return (await world(page))?.walkSelected === 1;
  });
  return session;
}

// The game goes on as it was: the same run, not a new one.
async function stillPlaying(page, what) {
  await page.waitForTimeout(300);
  const w = await world(page);
  if (!w || w.walkSelected !== 1 || await page.evaluate(() => window.quillmere.result()) !== null) {
    throw new Error(`${what}: the island's run did not go on`);
  }
}

const cases = {
  // The changed island's data folder zipped and dropped on the page; Save session names its data set.
  async 'zipped-data'(args, work) {
    const folder = changedIsland(args, work);
    // A note at the end of a list is a warning: the world plays, and the warning is listed as check says it.
    writeFileSync(join(folder, 'solids.txt'), readFileSync(join(folder, 'solids.txt'), 'latin1') + 'my notes\r\n');
    const check = spawnSync(args.tool, ['check', folder], { encoding: 'utf8' });
    const warnings = check.stdout.split('\n').filter(Boolean);
    if (check.status !== 0 || warnings.length !== 1) throw new Error(`check says: ${check.stdout}`);
    const archive = zip(filesOf(folder, 'my-world/'));
    const given = [{ name: 'my-world.zip', bytes: archive }];
    const session = await playsFirstFrame(args, folder, { give: (p) => drop(p, given) });
    const { page } = session;
    const listed = await problemsOf(page);
    if (JSON.stringify(listed) !== JSON.stringify(warnings)) throw new Error(`listed ${JSON.stringify(listed)}`);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#save-session').click()]);
    const script = join(work, 'session.txt');
    writeFileSync(script, readFileSync(await download.path()));
    const onWorld = spawnSync(args.replay, ['--data', folder, '--script', script, '--out', join(work, 'out')]);
    if (/another data set/.test(onWorld.stderr)) {
      throw new Error(`the session does not name the world: ${onWorld.stderr}`);
    }
    const onIsland = spawnSync(args.replay, ['--data', args.data, '--script', script, '--out', join(work, 'out')]);
    if (!/another data set/.test(onIsland.stderr)) throw new Error('the session names the island');
    // Back to the island: a new run on the built-in world.
    await page.locator('#back-to-island').click();
    await until(page, 'the island\'s introduction', async () => (await world(page))?.walkSelected === 0);
    await session.close();
  },

  // The files of its export, chosen with the file input (without their folders, as a file picker gives them).
  async 'export-files'(args, work) {
    const folder = changedIsland(args, work);
    const exported = join(work, 'exported');
    execFileSync(args.tool, ['export', folder, exported], { stdio: 'pipe' });
    const paths = filesOf(exported).map((f) => f.path);
    const give = (p) => p.locator('#world-files').setInputFiles(paths);
    const session = await playsFirstFrame(args, folder, { give });
    await session.close();
  },

  // A walk on a world named by the address: shared from the page playing it, the link (which keeps the
  // world's address) opened in a fresh page plays on that world, its hash the same, to the replay's end on
  // the world's folder.
  async 'world-walk'(args, work) {
    const folder = changedIsland(args, work);
    const archive = zip(filesOf(folder, 'mine/'));
    const serveWorld = (p) => p.route('**/worlds/mine.zip',
                                      (route) => route.fulfill({ body: archive, contentType: 'application/zip' }));
    const session = await playsFirstFrame(args, folder, { query: '?world=worlds/mine.zip', before: serveWorld });
    try {
      const { page, context } = session;
      const box = await page.locator('#screen').boundingBox();
      const scale = box.width / 640;
      await page.mouse.move(box.x + 500 * scale, box.y + 240 * scale);
      await page.mouse.down();
      await page.waitForTimeout(500);
      await page.mouse.up();
      await page.waitForTimeout(300);
      const [script, link] = await page.evaluate(async () => [window.quillmere.session(), await window.quillmere.shareLink()]);
      if (!link.includes('?world=worlds/mine.zip#walk=')) throw new Error(`the link leaves the world out: ${link.slice(0, 80)}`);
      const fresh = await context.newPage();
      await serveWorld(fresh);
      await fresh.goto(link);
      const ended = await until(fresh, 'the walk to end', () => fresh.evaluate(() => window.quillmere.result()), 60000);
      if (await fresh.evaluate(() => !document.getElementById('notice').hidden)) {
        throw new Error(`the page asked about the walk's world: ${await fresh.locator('#notice-text').textContent()}`);
      }
      const replayed = replay({ ...args, data: folder }, script);
      if (ended.end !== replayed.report.end) throw new Error(`the walk ended as ${ended.end}, the replay as ${replayed.report.end}`);
      await fresh.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
      const { count, first } = difference(await canvasPixels(fresh), replayed.pixels);
      if (count) throw new Error(`${count} pixels differ from the replay's last picture, the first at (${first.x}, ${first.y})`);
    } finally {
      await session.close();
    }
  },

  // A link naming a zipped export: the first run plays it.
  async 'world-link'(args, work) {
    const folder = changedIsland(args, work);
    const exported = join(work, 'exported');
    execFileSync(args.tool, ['export', folder, exported], { stdio: 'pipe' });
    const archive = zip(filesOf(exported, 'mine/'));
    const session = await playsFirstFrame(args, folder, {
      query: '?world=worlds/mine.zip',
      before: (p) => p.route('**/worlds/mine.zip',
                             (route) => route.fulfill({ body: archive, contentType: 'application/zip' })),
    });
    // A link whose world is not there: one line, and the island plays.
    try {
      const { page, url } = session;
      await page.goto(`${url}?world=worlds/none.zip`);
      const failed = async () => {
        const said = await statusOf(page);
        return /could not be fetched/.test(said) && said;
      };
      const said = await until(page, 'the failed fetch', failed, 20000);
      if (said !== `The world worlds/none.zip could not be fetched: the server answered HTTP 404.`) {
        throw new Error(`the failed fetch said: ${said}`);
      }
      await until(page, 'the island\'s first frame', async () => {
        await page.keyboard.press('Space');
        return (await world(page))?.walkSelected === 1;
      });
    } finally {
      await session.close();
    }
  },

  // The latest world given wins; a world given while the status page is open, or given again, starts a new run.
  async 'latest-wins'(args, work) {
    const good = [{ name: 'my-world.zip', bytes: zip(filesOf(changedIsland(args, work), 'my-world/')) }];
    const cut = [{ name: 'cut.zip', bytes: good[0].bytes.subarray(0, 100) }];
    const session = await islandPlaying(args);
    const { page } = session;
    const newRun = (what) => until(page, what, async () => (await world(page))?.walkSelected === 0, 20000);
    try {
      await drop(page, good, cut);
      await until(page, 'the refusal of the later world', async () => /^cut\.zip: /.test(await statusOf(page)), 20000);
      await stillPlaying(page, 'a world given before a refused one');
      const inWorld = await settledPixels(page);
      const box = await page.locator('#screen').boundingBox();
      const scale = box.width / 640;
      await page.mouse.move(box.x + 180.5 * scale, box.y + 470.5 * scale);  // the menu bar's Stat
      await page.mouse.down();
      await page.waitForTimeout(100);
      await page.mouse.up();
      // The status page is a picture of its own: most of the canvas changes.
      if (difference(inWorld, await settledPixels(page, 1000)).count < 640 * 480 / 2) {
        throw new Error('the status page did not open');
      }
      await drop(page, good);
      await newRun('a new run from the status page');
      await until(page, 'its first frame', async () => {
        await page.keyboard.press('Space');
        return (await world(page)).walkSelected === 1;
      });
      await drop(page, good);
      await newRun('a new run for the world given again');
    } finally {
      await session.close();
    }
  },

  // A world with errors: check's own lines, and the island's run goes on.
  async 'broken-world'(args, work) {
    const folder = changedIsland(args, work);
    rmSync(join(folder, 'mouse3.mos'));
    writeFileSync(join(folder, 'solids.txt'), '1,2,x\n');
    const check = spawnSync(args.tool, ['check', folder], { encoding: 'utf8' });
    const expected = check.stdout.split('\n').filter(Boolean);
    if (check.status !== 1 || !expected.length) throw new Error(`check took the broken world: ${check.stdout}`);
    const session = await islandPlaying(args);
    try {
      await session.page.locator('#world-files').setInputFiles(filesOf(folder).map((f) => f.path));
      const refused = async () => /: not played \(/.test(await statusOf(session.page));
      await until(session.page, 'the problems', refused, 20000);
      const listed = await problemsOf(session.page);
      if (JSON.stringify(listed) !== JSON.stringify(expected)) {
        throw new Error(`listed ${JSON.stringify(listed)}, check says ${JSON.stringify(expected)}`);
      }
      await stillPlaying(session.page, 'a broken world');
    } finally {
      await session.close();
    }
  },

  // Hostile archives: each refused in the one line the data tool says for it, the island's run untouched.
  async 'hostile-archives'(args, work) {
    const world = filesOf(args.data, 'w/').filter((f) => !f.name.startsWith('w/.'));
    const tile = world.find((f) => f.name === 'w/tiles/0.spr');
    const archives = {
      'climbs.zip': zip([...world, { name: 'w/../../escape.txt', bytes: Buffer.from('x') }]),
      'absolute.zip': zip([{ name: '/etc/demo.lis', bytes: Buffer.from('0') }]),
      'twice.zip': zip([...world, tile]),
      'link.zip': zip([...world, { name: 'w/tiles/link', bytes: Buffer.from('/etc/passwd'), mode: 0o120777 }]),
      'latin1.zip': zip([...world, { name: 'w/caf\xe9.txt', bytes: Buffer.from('x'), latin1: true }]),
      'too-many.zip': zip(Array.from({ length: 1100 },
                                     (_, i) => ({ name: `w/${i}.txt`, bytes: Buffer.alloc(0), stored: true }))),
      'too-large.zip': zip([{ name: 'w/demo.map', bytes: Buffer.alloc(64), stored: true, size: 0x7fffffff }]),
      'cut.zip': zip(world).subarray(0, 5000),
    };
    const session = await islandPlaying(args);
    try {
      for (const [name, bytes] of Object.entries(archives)) {
        writeFileSync(join(work, name), bytes);
        const check = spawnSync(resolve(args.tool), ['check', name], { cwd: work, encoding: 'utf8' });
        const said = check.stderr.trim().replace(/^quillmere-data: /, '');
        if (check.status !== 1 || said.includes('\n') || !said.startsWith(name)) {
          throw new Error(`check on ${name}: ${said}`);
        }
        await drop(session.page, [{ name, bytes }]);
        await until(session.page, `the refusal of ${name}`, async () => await statusOf(session.page) === said, 20000);
        if ((await problemsOf(session.page)).length) throw new Error(`${name}: problems listed beside the refusal`);
        await stillPlaying(session.page, name);
      }
    } finally {
      await session.close();
    }
  },
};

const [name, ...rest] = process.argv.slice(2);
const args = options(rest, ['page', 'chromium', 'replay', 'data', 'tool']);
runTest(async () => {
  if (!cases[name]) throw new Error(`no case ${name}`);
  const work = mkdtempSync(join(tmpdir(), 'quillmere-world-'));
  try {
    await cases[name](args, work);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

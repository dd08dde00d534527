// The page's server answers files inside its folder only, with the types the browser needs; it follows no
// link out of it, streams a file of any size, answers one request of a connection at a time and closes
// a connection that queues too many.
// Usage: node serve_test.mjs
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { MaxQueuedRequests, serve } from '../../platform/web/serve.mjs';
import { runTest } from './browser.mjs';

// The raw path goes out as it is written: no client-side normalising of dots or escapes.
function get(port, path, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'],
                                         length: response.headers['content-length'] }));
    });
    req.on('error', reject);
    req.end();
  });
}

// Raw requests written at once on one connection; resolves with what the server sent back once it ends
// with `last`, or when the server closes the connection. Without `last` nothing is read.
function pipelined(port, text, last = null) {
  return new Promise((resolve) => {
    let answer = '';
    const socket = connect(port, '127.0.0.1', () => socket.write(text));
    socket.on('data', (chunk) => {
      answer += chunk;
      if (answer.endsWith(last)) socket.end();
    });
    socket.on('error', () => resolve(answer));
    socket.on('close', () => resolve(answer));
    if (last === null) socket.pause();
  });
}

const connections = (server) => new Promise((resolve) => server.getConnections((_, count) => resolve(count)));

async function until(condition) {
  while (!(await condition())) await new Promise((resolve) => setTimeout(resolve, 20));
}

runTest(async () => {
  const root = mkdtempSync(join(tmpdir(), 'quillmere-serve-'));
  const folder = join(root, 'web');
  mkdirSync(folder);
  writeFileSync(join(root, 'secret.txt'), 'outside');
  for (const name of ['index.html', 'quillmere.wasm', 'quillmere.js']) writeFileSync(join(folder, name), name);
  mkdirSync(join(root, 'elsewhere'));
  writeFileSync(join(root, 'elsewhere', 'other.png'), 'outside');
  symlinkSync(join(root, 'secret.txt'), join(folder, 'secret.png'));
  symlinkSync(join(root, 'elsewhere'), join(folder, 'elsewhere'));
  symlinkSync('/etc', join(folder, 'etc'));
  symlinkSync('index.html', join(folder, 'start.html'));
  execFileSync('mkfifo', [join(folder, 'pipe.data')]);
  writeFileSync(join(folder, 'huge.data'), '');
  truncateSync(join(folder, 'huge.data'), 3 * 2 ** 30);  // sparse
  writeFileSync(join(folder, 'quillmere.data'), Buffer.alloc(4 << 20, 7));

  let refused = null;
  await serve(join(root, 'missing'), 0).catch((error) => { refused = error.message; });
  if (!refused?.endsWith('is not a folder')) throw new Error(`a missing folder was served: ${refused}`);

  const server = await serve(folder, 0);
  const { port } = server.address();
  try {
    const cases = [
      ['/', 200, 'text/html; charset=utf-8'],
      ['/quillmere.wasm', 200, 'application/wasm'],
      ['/quillmere.js?v=1', 200, 'text/javascript; charset=utf-8'],
      ['/missing.png', 404],
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/..%2fsecret.txt', 404],
      ['/%2e%2e%5csecret.txt', 404],
      ['/index.html%00.png', 404],
      ['/%E0%A4%A', 404],
      [`/${'..%2f'.repeat(8)}etc/passwd`, 404],
      ['/secret.png', 404],
      ['/elsewhere/other.png', 404],
      ['/etc/passwd', 404],
      ['/start.html', 200, 'text/html; charset=utf-8'],
      ['/pipe.data', 404],
    ];
    for (const [path, status, type] of cases) {
      const got = await get(port, path);
      if (got.status !== status || (type && got.type !== type)) {
        throw new Error(`${path}: ${got.status} ${got.type}, expected ${status} ${type || ''}`);
      }
    }

    const huge = await get(port, '/huge.data', 'HEAD');
    if (huge.status !== 200 || huge.length !== String(3 * 2 ** 30)) throw new Error(`3 GiB: ${JSON.stringify(huge)}`);

    // Pipelined requests are answered in order, one at a time.
    const three = await pipelined(port, ['/quillmere.js', '/missing.png', '/index.html']
      .map((path) => `GET ${path} HTTP/1.1\r\nHost: x\r\n\r\n`).join(''), 'index.html');
    const statuses = [...three.matchAll(/HTTP\/1\.1 (\d+)/g)].map((match) => match[1]).join(' ');
    if (statuses !== '200 404 200' || !three.endsWith('index.html')) throw new Error(`pipelined: ${statuses}`);

    // A connection that queues thousands of requests and never reads is closed; others are still answered.
    const flood = `GET /quillmere.data HTTP/1.1\r\nHost: x\r\n\r\n`.repeat(2000);
    await Promise.all(Array.from({ length: 20 }, () => pipelined(port, flood)));
    await until(async () => (await connections(server)) === 0);
    const after = await get(port, '/index.html');
    if (after.status !== 200) throw new Error(`after the flood: ${after.status}`);
    if (MaxQueuedRequests >= 2000) throw new Error('the flood is no flood');
  } finally {
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
});

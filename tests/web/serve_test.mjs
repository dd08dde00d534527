// The page's server answers files inside its folder only, with the types the browser needs.
// Usage: node serve_test.mjs
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { serve } from '../../platform/web/serve.mjs';
import { runTest } from './browser.mjs';

// The raw path goes out as it is written: no client-side normalising of dots or escapes.
function get(port, path) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method: 'GET' }, (response) => {
      response.resume();
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'] }));
    });
    req.on('error', reject);
    req.end();
  });
}

runTest(async () => {
  const root = mkdtempSync(join(tmpdir(), 'quillmere-serve-'));
  const folder = join(root, 'web');
  mkdirSync(folder);
  writeFileSync(join(root, 'secret.txt'), 'outside');
  for (const name of ['index.html', 'quillmere.wasm', 'quillmere.js']) writeFileSync(join(folder, name), name);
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
    ];
    for (const [path, status, type] of cases) {
      const got = await get(port, path);
      if (got.status !== status || (type && got.type !== type)) {
        throw new Error(`${path}: ${got.status} ${got.type}, expected ${status} ${type || ''}`);
      }
    }
  } finally {
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
});

// A static file server for the page on 127.0.0.1, for `make serve` and the browser tests. Only regular
// files whose real path lies inside the served folder are ever answered (a link out of it is not
// followed); everything else is a 404.
// Usage: node serve.mjs FOLDER [PORT]   (PORT 0 picks a free one); prints the address when listening.
import { constants, realpathSync, statSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';
import { pipeline } from 'node:stream/promises';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

// Requests one connection may have waiting for their answer: a browser sends one at a time, so a
// connection that pipelines more is closed.
export const MaxQueuedRequests = 16;

// The file a request path names inside root, or null when it names nothing inside it.
export function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(new URL(urlPath, 'http://x').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const file = resolve(root, '.' + path);
  return file.startsWith(root + sep) ? file : null;
}

// The open regular file a request names, with its size, or null. The path is resolved through every
// link first, and only a real path inside root is opened; a FIFO is never waited on.
async function openServed(root, request) {
  const file = fileFor(root, request.url);
  if (!file || (request.method !== 'GET' && request.method !== 'HEAD')) return null;
  let real;
  try {
    real = await realpath(file);
  } catch {
    return null;
  }
  if (!real.startsWith(root + sep)) return null;
  let handle;
  try {
    handle = await open(real, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW);
    const info = await handle.stat();
    if (info.isFile()) return { handle, size: info.size, type: Types[extname(real)] || 'application/octet-stream' };
  } catch {
    // not served
  }
  await handle?.close();
  return null;
}

// Answers one request; resolves when its answer is sent or the connection has gone. The file is
// streamed, so its size does not matter and a reader that stops reading holds back the reading.
async function answer(root, request, response) {
  const served = await openServed(root, request);
  if (!served) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not found\n');
    return;
  }
  const { handle, size, type } = served;
  try {
    response.writeHead(200, { 'Content-Type': type, 'Content-Length': size, 'Cache-Control': 'no-cache' });
    if (request.method === 'HEAD' || size === 0) {
      response.end();
      return;
    }
    // At most the bytes announced, should the file grow meanwhile.
    await pipeline(handle.createReadStream({ start: 0, end: size - 1, autoClose: false }), response);
  } catch {
    response.destroy();
  } finally {
    await handle.close();
  }
}

// Starts serving root; resolves with the server once it listens on 127.0.0.1. A root that is not a
// folder is refused at once: a server that answers 404 to everything helps nobody.
export function serve(folder, port = 0) {
  let root;
  try {
    root = realpathSync(resolve(folder));
    if (!statSync(root).isDirectory()) throw new Error('not a folder');
  } catch {
    return Promise.reject(new Error(`${folder} is not a folder`));
  }
  const queues = new WeakMap();  // by connection: its answers in order, one at a time
  const server = createServer((request, response) => {
    const socket = request.socket;
    const queue = queues.get(socket) ?? { waiting: 0, last: Promise.resolve() };
    queues.set(socket, queue);
    if (queue.waiting >= MaxQueuedRequests) {
      socket.destroy();
      return;
    }
    queue.waiting += 1;
    queue.last = queue.last
      .then(() => (socket.destroyed ? undefined : answer(root, request, response)))
      .catch(() => response.destroy())
      .finally(() => { queue.waiting -= 1; });
  });
  return new Promise((resolveServer, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolveServer(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8640'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    const server = await serve(folder, Number(port));
    console.log(`Quillmere is served at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  } catch (error) {
    const cause = error.code ? `cannot listen on 127.0.0.1:${port}: ${error.code}` : error.message;
    console.error(`serve: ${JSON.stringify(cause).slice(1, -1)}`);
    process.exit(1);
  }
}

// The built site: its folder holds the site and nothing else (Files), and the
// nginx configuration in docs/web.md serves it as documented (Nginx), with
// Debian's nginx on a loopback port.
//
//   node --test-reporter=spec site_test.mjs --site DIR --nginx /usr/sbin/nginx --docs docs/web.md
//        [--group Files|Nginx]

import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, it } from 'node:test';

import { parseArguments } from './browser.mjs';
import { startNginx } from './nginx.mjs';

const options = parseArguments(process.argv.slice(2));
const site = path.resolve(options.site);
const HASH = '[0-9a-f]{8}';
// What the site may hold; a copy compressed is allowed where its original is.
const ALLOWED = [
  /^index\.html$/, /^manifest\.webmanifest$/, /^sw\.js$/,
  new RegExp(`^RizaVerur\\.${HASH}\\.(js|wasm)$`),
  new RegExp(`^rizaverur\\.${HASH}\\.svg$`),
  new RegExp(`^rizaverur-(192|512)\\.${HASH}\\.png$`),
];
const COMPRESSED = /\.(html|webmanifest|js|wasm|svg)$/;
const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');
// A hash of files, as the build names them: of their SHA-256s one after another.
const contentHash = (...files) => sha256(files.map(sha256).join('')).slice(0, 8);
const read = (name) => fs.readFileSync(path.join(site, name));
const names = () => fs.readdirSync(site).sort();
const only = (pattern) => {
  const found = names().filter((name) => pattern.test(name));
  assert.equal(found.length, 1, `one file like ${pattern}: ${found.join(', ')}`);
  return found[0];
};
const program = () => only(new RegExp(`^RizaVerur\\.${HASH}\\.js$`));
const metaPolicy = () => read('index.html').toString().match(/http-equiv="Content-Security-Policy"\s+content="([^"]+)"/)[1];

function group(name, body) {
  if (!options.group || options.group === name) describe(name, body);
}

group('Files', () => {
  it('holds only the site\'s files: no folder, no build file', () => {
    const stray = names().filter((name) => {
      const original = name.replace(/\.(br|gz)$/, '');
      const allowed = ALLOWED.some((pattern) => pattern.test(original));
      return !allowed || (original !== name && !COMPRESSED.test(original)) ||
        !fs.statSync(path.join(site, name)).isFile();
    });
    assert.deepEqual(stray, []);
  });

  it('each text file and the WebAssembly has brotli and gzip copies of its current bytes', () => {
    const originals = names().filter((name) => COMPRESSED.test(name));
    assert.ok(originals.length >= 6, originals.join(', '));
    for (const name of originals) {
      assert.ok(zlib.brotliDecompressSync(read(`${name}.br`)).equals(read(name)), `${name}.br`);
      assert.ok(zlib.gunzipSync(read(`${name}.gz`)).equals(read(name)), `${name}.gz`);
    }
    // Nothing compressed is left without its original.
    assert.deepEqual(names().filter((name) => /\.(br|gz)$/.test(name) && !names().includes(name.slice(0, -3))), []);
  });

  it('a hashed name is its content\'s: the script and WebAssembly share one of both', () => {
    const script = program();
    const wasm = script.replace(/\.js$/, '.wasm');
    assert.equal(script.split('.')[1], contentHash(read(script), read(wasm)));
    for (const icon of names().filter((name) => /^rizaverur.*\.(svg|png)$/.test(name))) {
      assert.equal(icon.split('.')[1], contentHash(read(icon)), icon);
    }
  });

  it('the page, the manifest and the worker name the files there are', () => {
    const page = read('index.html').toString();
    const icon = only(new RegExp(`^rizaverur\\.${HASH}\\.svg$`));
    assert.ok(page.includes(`<script src="${program()}" defer>`), 'the page loads the program');
    assert.ok(page.includes(`href="${icon}"`), 'the page\'s icon');
    assert.ok(page.includes('href="manifest.webmanifest"'), 'the manifest');
    assert.match(metaPolicy(), /manifest-src 'self'/);
    assert.match(metaPolicy(), /worker-src 'self'/);

    const manifest = JSON.parse(read('manifest.webmanifest'));
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.name && manifest.short_name && manifest.start_url && manifest.theme_color && manifest.background_color);
    const pngs = manifest.icons.filter((i) => i.type === 'image/png');
    assert.deepEqual(pngs.map((i) => i.sizes).sort(), ['192x192', '512x512']);
    for (const { src, sizes } of pngs) {
      const png = read(src);
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)].join('x'), sizes, src);
    }

    // The worker keeps exactly what the page loads, under a version of their bytes.
    const worker = read('sw.js').toString();
    // The page is kept as the folder, the address a visit starts from.
    const kept = JSON.parse(worker.match(/\bFILES\s*=\s*(\[[^\]]*\])/)[1].replaceAll("'", '"'))
      .map((name) => (name === './' ? 'index.html' : name));
    assert.deepEqual([...kept].sort(), ['index.html', 'manifest.webmanifest', program(), program().replace(/js$/, 'wasm'), icon].sort());
    const version = worker.match(/\bCACHE\s*=\s*["']rizaverur-([0-9a-f]+)["']/)[1];
    assert.equal(version, contentHash(...kept.map(read)));
  });
});

// One request to the server, its body decoded as sent.
function get(url, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const body = Buffer.concat(chunks);
        const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync }[response.headers['content-encoding']];
        resolve({ status: response.statusCode, headers: response.headers, body: decode ? decode(body) : body });
      });
    }).on('error', reject);
  });
}

group('Nginx', () => {
  let server;
  before(async () => { server = await startNginx({ nginx: options.nginx, site, docs: options.docs }); });
  after(async () => { await server.stop(); });

  const LONG = 'public, max-age=31536000, immutable';
  it('sends each file compressed as asked, with its type and cache lifetime', async () => {
    const script = program();
    const rows = [
      // path, Accept-Encoding, the file, encoding sent, type, cache
      ['', 'gzip, deflate, br', 'index.html', 'br', 'text/html; charset=utf-8', 'no-cache'],
      ['index.html', 'gzip', 'index.html', 'gzip', 'text/html; charset=utf-8', 'no-cache'],
      [script, 'br', script, 'br', 'text/javascript', LONG],
      [script, '', script, undefined, 'text/javascript', LONG],
      [script.replace(/js$/, 'wasm'), 'gzip', script.replace(/js$/, 'wasm'), 'gzip', 'application/wasm', LONG],
      [script.replace(/js$/, 'wasm'), 'br;q=1.0, gzip;q=0.8', script.replace(/js$/, 'wasm'), 'br', 'application/wasm', LONG],
      ['sw.js', 'br', 'sw.js', 'br', 'text/javascript', 'no-cache'],
      ['manifest.webmanifest', 'gzip', 'manifest.webmanifest', 'gzip', 'application/manifest+json', 'no-cache'],
      ...names().filter((n) => /\.(png|svg)$/.test(n)).map((n) =>
        [n, 'br', n, n.endsWith('.svg') ? 'br' : undefined, n.endsWith('.svg') ? 'image/svg+xml' : 'image/png', LONG]),
    ];
    for (const [asked, encoding, file, sent, type, cache] of rows) {
      const what = `/${asked} with "${encoding}"`;
      const response = await get(server.url + asked, encoding);
      assert.equal(response.status, 200, what);
      assert.equal(response.headers['content-encoding'], sent, what);
      assert.equal(response.headers['content-type'], type, what);
      assert.equal(response.headers['cache-control'], cache, what);
      assert.equal(response.headers['x-content-type-options'], 'nosniff', what);
      if (sent) assert.match(response.headers.vary ?? '', /Accept-Encoding/, what);
      assert.ok(response.body.equals(read(file)), `${what}: the file's bytes`);
    }
  });

  it('sends the page\'s own content security policy, and no frame may hold it', async () => {
    const response = await get(server.url, 'br');
    const policy = response.headers['content-security-policy'];
    assert.equal(policy, `${metaPolicy()}; frame-ancestors 'none'`);
  });

  it('serves nothing outside the site', async () => {
    for (const asked of ['missing.js', '../CMakeCache.txt', 'cmake/CMakeCache.txt']) {
      assert.equal((await get(server.url + asked, 'br')).status, 404, asked);
    }
  });
});

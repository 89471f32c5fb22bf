// What the browser tests share: a folder served on a loopback port of its
// own, Chromium or Firefox started through puppeteer-core (over the DevTools
// protocol and WebDriver BiDi), and the shared test support run under node.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const engines = ['chromium', 'firefox'];

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The folder on 127.0.0.1, with the cache lifetimes of the documented server
// (docs/web.md): for good for names with a content hash, checked each time for
// the rest. Every path asked for is kept in paths; serve(another) changes the
// folder served (a new version of the site, at the same address).
export async function serve(folder) {
  let root = path.resolve(folder);
  const paths = [];
  const server = http.createServer((request, response) => {
    const asked = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    paths.push(asked);
    const file = path.join(root, asked.endsWith('/') ? asked + 'index.html' : asked);
    if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': /\.[0-9a-f]{8}\.[a-z]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    paths,
    serve(another) { root = path.resolve(another); },
    close: () => new Promise((resolve) => {
      if (!server.listening) return resolve();
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

// A headless browser of the engine; Options.viewport is the page's first size.
// A loaded machine (CI's, with two cores) may take a while to start one.
export async function launch(engine, { viewport = { width: 800, height: 657 }, prefs = {}, args = [] } = {}) {
  const timeout = 120000;
  if (engine === 'chromium') {
    return puppeteer.launch({
      browser: 'chrome',
      executablePath: process.env.KIBU_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      timeout,
      defaultViewport: viewport,
      // As root Chromium needs no sandbox; the rest keeps it off the network.
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-quic', ...args],
    });
  }
  if (engine === 'firefox') {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.KIBU_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      timeout,
      defaultViewport: viewport,
      extraPrefsFirefox: prefs,
      args,
    });
  }
  throw new Error(`no browser engine ${engine}`);
}

// The output of web_fixtures (the shared test support, under node) for Args.
export function fixtures(program, ...args) {
  return execFileSync(process.execPath, [program, ...args.map(String)], { encoding: 'utf8' });
}

// --name value pairs and the rest.
export function parseArguments(argv) {
  const options = { rest: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--') {
      options.rest.push(...argv.slice(i + 1));
      break;
    }
    if (argv[i].startsWith('--') && i + 1 < argv.length) options[argv[i].slice(2)] = argv[++i];
    else options.rest.push(argv[i]);
  }
  return options;
}

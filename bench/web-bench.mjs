// The web page: the site's size against its 400 KB budget; the bytes a first
// visit transfers, served by the nginx configuration in docs/web.md, against
// 70 KB; Lighthouse's mobile figures on that server; and the time from a
// package file being chosen in the open dialog to the gauge being drawn, in
// headless Chromium, at pixel ratio 1 and 2. It prints figures; only the
// size budget decides its exit status.
//
//   node bench/web-bench.mjs SITE_DIR WEB_FIXTURES_JS [RUNS]
//
// The time runs from the file input's change event (the browser has the file)
// to the end of the paint that draws the loaded package's gauge: the scale's
// last label, "100", written on the canvas. A script the bench puts into the
// page before the page's own takes both moments from the page's clock; the
// page itself has no timing of its own.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { fixtures, launch, serve } from '../tests/web/browser.mjs';
import { startNginx } from '../tests/web/nginx.mjs';

const BUDGET = 400 * 1000;
const FIRST_VISIT = 70 * 1000;
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const CHROMIUM = process.env.KIBU_CHROMIUM || '/usr/bin/chromium';
function hook() {
  window.kibuBench = {};
  document.addEventListener('change', (event) => {
    if (event.target.type === 'file') window.kibuBench.chosen = performance.now();
  }, true);
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
    fillText.call(this, text, ...rest);
    if (text === '100' && window.kibuBench.chosen !== undefined && window.kibuBench.drawn === undefined &&
        document.title.endsWith('V2.00')) window.kibuBench.drawn = performance.now();
  };
}

// What the page loads, uncompressed: the site less the compressed copies and
// the icons only an installed app uses.
function siteSize(site) {
  const files = fs.readdirSync(site).filter((name) => !/\.(br|gz|png)$/.test(name)).sort();
  let total = 0;
  let brotli = 0;
  console.log(`== the site (${site}), what the page loads`);
  for (const name of files) {
    const size = fs.statSync(path.join(site, name)).size;
    const br = fs.existsSync(path.join(site, `${name}.br`)) ? fs.statSync(path.join(site, `${name}.br`)).size : size;
    total += size;
    brotli += br;
    console.log(`  ${name.padEnd(26)} ${String(size).padStart(8)} bytes, ${String(br).padStart(7)} with brotli`);
  }
  console.log(`  ${'in all'.padEnd(26)} ${String(total).padStart(8)} bytes, ${String(brotli).padStart(7)} with brotli ` +
    `(${(100 * total / BUDGET).toFixed(1)}% of the ${BUDGET / 1000} KB budget: ${total <= BUDGET ? 'met' : 'MISSED'})`);
  return total <= BUDGET;
}

// The bytes nginx sends (headers included) for a first visit in headless
// Chromium with an empty cache: the page up to its open dialog, and the
// service worker's fetch of the site.
async function firstVisit(server) {
  const browser = await launch('chromium');
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForSelector('dialog[open].kibu-open');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
  } finally {
    await browser.close();
  }
  const sent = server.sent();
  const total = sent.reduce((sum, { bytes }) => sum + bytes, 0);
  console.log(`== a first visit, served by docs/web.md's nginx configuration, headless Chromium`);
  for (const { uri, status, bytes } of sent) console.log(`  ${uri.padEnd(34)} ${status} ${String(bytes).padStart(7)} bytes`);
  console.log(`  ${'in all'.padEnd(38)} ${String(total).padStart(7)} bytes (target ${FIRST_VISIT / 1000} KB: ` +
    `${total <= FIRST_VISIT ? 'met' : 'MISSED'})`);
}

// Lighthouse's mobile preset (its default: a mid-range phone on a slow 4G
// network, simulated) on the page as nginx serves it. Its simulation scales
// the main thread's tasks as measured, so a busy machine scores lower: the
// median of Runs runs.
function lighthouse(url, runs = 3) {
  const cli = createRequire(import.meta.url).resolve('lighthouse/cli/index.js', { paths: [ROOT] });
  const reports = [];
  for (let run = 0; run < runs; ++run) {
    reports.push(JSON.parse(execFileSync(process.execPath, [cli, url, '--quiet', '--output=json', '--output-path=stdout',
      '--only-categories=performance,accessibility,best-practices',
      '--chrome-flags=--headless=new --no-sandbox'], { env: { ...process.env, CHROME_PATH: CHROMIUM },
      encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 })));
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const all = (pick) => reports.map(pick);
  const score = (name) => all((r) => Math.round(r.categories[name].score * 100));
  const audit = (name) => all((r) => r.audits[name].numericValue);
  const seconds = (name) => `${(median(audit(name)) / 1000).toFixed(2)} s`;
  const [first] = reports;
  console.log(`== Lighthouse ${first.lighthouseVersion}, mobile preset, ${first.environment.hostUserAgent.match(/Chrome\/[0-9.]+/)}, ` +
    `median of ${runs} runs, load ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
  console.log(`  performance ${median(score('performance'))} (runs: ${score('performance').join(', ')}; target 100), ` +
    `accessibility ${median(score('accessibility'))} (100), best practices ${median(score('best-practices'))} (100)`);
  console.log(`  largest contentful paint ${seconds('largest-contentful-paint')} (target 1.5 s), first contentful paint ` +
    `${seconds('first-contentful-paint')}, speed index ${seconds('speed-index')}, total blocking time ` +
    `${Math.round(median(audit('total-blocking-time')))} ms, layout shift ${median(audit('cumulative-layout-shift')).toFixed(3)}`);
  console.log(`  transferred ${median(audit('total-byte-weight'))} bytes; unused script ` +
    `${median(all((r) => r.audits['unused-javascript'].details?.overallSavingsBytes ?? 0))} bytes`);
  for (const report of reports) {
    for (const [name, category] of Object.entries(report.categories)) {
      const failed = category.auditRefs.filter((ref) => ref.weight > 0 && report.audits[ref.id].score !== null &&
        report.audits[ref.id].score < 1).map((ref) => `${ref.id} ${report.audits[ref.id].score}`);
      if (name !== 'performance' && failed.length > 0) console.log(`  short of full marks in ${name}: ${failed.join(', ')}`);
    }
  }
}

async function chosenToDrawn(site, file, ratio, runs) {
  const browser = await launch('chromium', { viewport: { width: 800, height: 657, deviceScaleFactor: ratio } });
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(hook);
    const times = [];
    for (let run = 0; run < runs + 2; ++run) {
      await page.goto(site.url);
      const input = await page.waitForSelector('dialog[open] input[type=file]');
      await input.uploadFile(file);
      const moments = await (await page.waitForFunction(() => window.kibuBench.drawn !== undefined && window.kibuBench,
        { timeout: 10000 })).jsonValue();
      if (run >= 2) times.push(moments.drawn - moments.chosen); // two to warm up
    }
    return times;
  } finally {
    await browser.close();
  }
}

const [siteDir, fixturesJs, runsText] = process.argv.slice(2);
if (!siteDir || !fixturesJs) {
  console.error('usage: node bench/web-bench.mjs SITE_DIR WEB_FIXTURES_JS [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 21);
const within = siteSize(siteDir);
console.log();
const nginx = await startNginx({ site: siteDir, docs: path.join(ROOT, 'docs/web.md') });
try {
  await firstVisit(nginx);
  console.log();
  lighthouse(nginx.url);
} finally {
  await nginx.stop();
}
const site = await serve(siteDir);
const files = fs.mkdtempSync(path.join(os.tmpdir(), 'kibu-web-bench-'));
const file = path.join(files, 'DIVODODA.DAT');
fixtures(fixturesJs, 'package', file, '2.00', 132, 65, '0000.00.00', 10, 20, 0, 30, 5);
console.log();
console.log(`== file chosen to gauge drawn, headless Chromium, ${runs} runs each, load ${
  fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
for (const ratio of [1, 2]) {
  const times = (await chosenToDrawn(site, file, ratio, runs)).sort((a, b) => a - b);
  console.log(`  pixel ratio ${ratio}: median ${times[Math.floor(times.length / 2)].toFixed(1)} ms ` +
    `(min ${times[0].toFixed(1)}, max ${times[times.length - 1].toFixed(1)})`);
}
await site.close();
fs.rmSync(files, { recursive: true, force: true });
process.exit(within ? 0 : 1);

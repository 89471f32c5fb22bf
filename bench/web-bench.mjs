// The web page: the site's size against its 400 KB budget, and the time from
// a package file being chosen in the open dialog to the gauge being drawn, in
// headless Chromium, at pixel ratio 1 and 2.
//
//   node bench/web-bench.mjs SITE_DIR WEB_FIXTURES_JS [RUNS]
//
// The time runs from the file input's change event (the browser has the file)
// to the end of the paint that draws the loaded package's gauge: the scale's
// last label, "100", written on the canvas. A script the bench puts into the
// page before the page's own takes both moments from the page's clock; the
// page itself has no timing of its own.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { fixtures, launch, serve } from '../tests/web/browser.mjs';

const BUDGET = 400 * 1000;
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

function siteSize(site) {
  const files = fs.readdirSync(site).filter((name) => fs.statSync(path.join(site, name)).isFile()).sort();
  let total = 0;
  console.log(`== the site (${site})`);
  for (const name of files) {
    const size = fs.statSync(path.join(site, name)).size;
    total += size;
    console.log(`  ${name.padEnd(16)} ${String(size).padStart(8)} bytes`);
  }
  console.log(`  ${'in all'.padEnd(16)} ${String(total).padStart(8)} bytes (${(100 * total / BUDGET).toFixed(1)}% of the ` +
    `${BUDGET / 1000} KB budget: ${total <= BUDGET ? 'met' : 'MISSED'})`);
  return total <= BUDGET;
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

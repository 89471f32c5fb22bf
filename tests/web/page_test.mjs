// The viewer's page as a browser shows it, in headless Chromium or Firefox
// driven through puppeteer-core, on the built site served from this machine's
// loopback address. What every backend's window must do is the window suite's
// (window_suite.mjs runs it in the page); here is what only a real page has:
// the file input and the drop, the dialogs and messages, the page around the
// window (its bar, its notices, another package without a reload), the gauge
// as the canvas shows it at each pixel ratio, the touch layout, forced
// colours, what is stored or sent, and axe-core's findings in each state.
//
// Package files and the gauge's sample points come from web_fixtures (the
// shared test support, run under node).
//
//   node --test-reporter=spec page_test.mjs --site DIR --fixtures web_fixtures.js
//        --engine chromium|firefox --group Load|Messages|Page [--shots DIR]

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fixtures, launch, parseArguments, serve } from './browser.mjs';

const options = parseArguments(process.argv.slice(2));
const engine = options.engine || 'chromium';
const TITLE = 'Zubba Kibu package';
const INVALID = 'Error! File "DIVODODA.DAT" does not exist or is invalid!';
// Canvases draw curves as short straight pieces: a sample pixel whose corner
// lies within a hair of the rim's edge can come out a few units short of full
// cover (Firefox's more than Chromium's). Any real fault (a sector missing or
// in another colour, the rim or the notch gone) is off by far more.
const COVER_SLACK = 8;
// The paths of the site's own files (their compressed copies are nginx's to send).
const SITE_FILES = new Set(['/', ...fs.readdirSync(options.site).filter((name) => !/\.(br|gz)$/.test(name))
  .map((name) => `/${name}`)]);
// What the site's service worker keeps: its cache's name and files.
const worker = fs.readFileSync(path.join(options.site, 'sw.js'), 'utf8');
const SITE_CACHE = worker.match(/\bCACHE\s*=\s*["']([^"']+)["']/)[1];
const SITE_KEPT = JSON.parse(worker.match(/\bFILES\s*=\s*(\[[^\]]*\])/)[1].replaceAll("'", '"'));
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const files = fs.mkdtempSync(path.join(os.tmpdir(), 'kibu-web-'));

// A package file made by the shared test support.
function packageFile(name, { version = '2.00', size = 132, count = 65, date = '0000.00.00',
  batches = [10, 20, 0, 30, 5] } = {}) {
  const file = path.join(files, name);
  fixtures(options.fixtures, 'package', file, version, size, count, date, ...batches);
  return file;
}

function textFile(name, text) {
  const file = path.join(files, name);
  fs.writeFileSync(file, text);
  return file;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// One browser (and one server) for a group of tests, each on a page of its own.
function session({ viewport, prefs } = {}) {
  const state = { site: null, browser: null };
  before(async () => {
    state.site = await serve(options.site);
    state.browser = await launch(engine, { viewport, prefs });
  });
  after(async () => {
    await state.browser.close();
    await state.site.close();
  });
  return state;
}

// A page of the site, with its errors kept for the test to check.
async function openPage(state, { first } = {}) {
  const page = await state.browser.newPage();
  page.kibuErrors = [];
  page.on('pageerror', (error) => page.kibuErrors.push(error.message));
  if (first) await first(page);
  await page.bringToFront();
  await page.goto(state.site.url);
  return page;
}

async function shot(page, name) {
  if (!options.shots) return;
  fs.mkdirSync(options.shots, { recursive: true });
  await page.screenshot({ path: path.join(options.shots, `${engine}-${name}`) });
}

async function shownDialog(page, kind, timeout = 20000) {
  return page.waitForSelector(`dialog[open].${kind}`, { timeout });
}

async function choose(page, file) {
  const dialog = await shownDialog(page, 'kibu-open');
  const input = await dialog.$('input[type=file]');
  await input.uploadFile(file);
}

// The window, shown with no dialog over it.
async function waitForForm(page) {
  await page.waitForFunction(() => {
    const form = document.querySelector('.kibu-form');
    return form && !form.hidden && !document.querySelector('dialog[open]');
  }, { timeout: 20000 });
}

// The page is in the hands of the site's service worker, which has kept the site.
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
}

async function boxes(page) {
  return page.$$eval('input.kibu-edit', (all) => all.map((box) => box.value));
}

async function message(page) {
  const box = await shownDialog(page, 'kibu-message');
  return [await box.$eval('h2', (e) => e.textContent), await box.$eval('p', (e) => e.textContent)];
}

async function clickButton(page, scope, text) {
  const [found] = await page.$$(`xpath/${scope}//button[normalize-space()='${text}']`);
  assert.ok(found, `a button "${text}"`);
  await found.click();
}

async function pressControlO(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyO');
  await page.keyboard.up('Control');
}

async function drop(page, file) {
  const bytes = Array.from(fs.readFileSync(file));
  await page.evaluate((data, name) => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array(data)], name));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  }, bytes, path.basename(file));
}

// axe-core's violations on the page as it is now, in words.
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  return found;
}

// The browser's local date Days back, as a package writes it.
async function localDate(page, days) {
  return page.evaluate((back) => {
    const d = new Date();
    d.setDate(d.getDate() - back);
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}.${two(d.getMonth() + 1)}.${two(d.getDate())}`;
  }, days);
}

// The face as the program sees it: its size in the program's pixels, the
// canvas's device pixels, and the face colour.
async function faceState(page) {
  return page.evaluate(() => {
    const face = document.querySelector('.kibu-form canvas');
    const rgb = getComputedStyle(document.querySelector('.kibu-form')).backgroundColor.match(/[0-9]+/g).map(Number);
    const zoom = matchMedia('(pointer: coarse)').matches ? 1.5 : 1;
    return { width: Math.round(face.clientWidth / zoom), height: Math.round(face.clientHeight / zoom),
      cssWidth: face.clientWidth, cssHeight: face.clientHeight, deviceWidth: face.width, deviceHeight: face.height,
      face: (rgb[0] << 16) | (rgb[1] << 8) | rgb[2], ratio: devicePixelRatio, zoom };
  });
}

// The canvas's pixels at Points, read back at once (one read per point is
// slow where the canvas lives on the graphics card).
async function pixels(page, points) {
  return page.evaluate((at) => {
    const canvas = document.querySelector('.kibu-form canvas');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return at.map(([x, y]) => {
      const i = (y * canvas.width + x) * 4;
      return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height ? Array.from(data.slice(i, i + 4)) : [-1, -1, -1, -1];
    });
  }, points);
}

// The sample points of Gauge that the canvas gets wrong, in words.
async function gaugeMismatches(page, gauge) {
  const face = await faceState(page);
  const scale = face.deviceWidth / face.width;
  const samples = fixtures(options.fixtures, 'samples', face.width, face.height, scale,
    face.face.toString(16).padStart(6, '0'), gauge).trim().split('\n').map((line) => line.split(' '));
  assert.ok(samples.length > 5);
  const shown = await pixels(page, samples.map(([x, y]) => [Number(x), Number(y)]));
  const wrong = [];
  samples.forEach(([x, y, expected, ...what], i) => {
    const want = parseInt(expected, 16);
    const [r, g, b] = shown[i];
    if (Math.max(Math.abs(r - (want >> 16)), Math.abs(g - ((want >> 8) & 255)), Math.abs(b - (want & 255))) > COVER_SLACK) {
      wrong.push(`${what.join(' ')} at (${x}, ${y}): ${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}, not ${expected}`);
    }
  });
  return { wrong, face, scale };
}

async function assertGauge(page, gauge, ratio = 1) {
  // Drawn once the loop has taken the paint: at the latest a frame later; in
  // the new pixels once the page has seen the new ratio.
  const sharp = ({ face }) => face.deviceWidth === Math.round(face.cssWidth * ratio) &&
    face.deviceHeight === Math.round(face.cssHeight * ratio);
  let result;
  for (let attempt = 0; attempt < 50; ++attempt) {
    result = await gaugeMismatches(page, gauge);
    if (result.wrong.length === 0 && sharp(result)) break;
    await sleep(200);
  }
  assert.deepEqual(result.wrong, []);
  const { face } = result;
  assert.deepEqual([face.deviceWidth, face.deviceHeight], [Math.round(face.cssWidth * ratio), Math.round(face.cssHeight * ratio)],
    'the face has a pixel for every device pixel');
}

// Pixels in the notch not in the face colour: no fringe of the rim or a sector shows there.
async function notchStains(page) {
  const { face, scale } = await gaugeMismatches(page, 'sample-package');
  const points = fixtures(options.fixtures, 'notch', face.width, face.height, scale).trim().split('\n')
    .map((line) => line.split(' ').map(Number));
  assert.ok(points.length > 100);
  const colour = [face.face >> 16, (face.face >> 8) & 255, face.face & 255];
  const shown = await pixels(page, points);
  return points.filter((_, i) => [0, 1, 2].some((c) => Math.abs(shown[i][c] - colour[c]) > COVER_SLACK));
}

// WCAG's contrast ratio of two colours.
function contrast(a, b) {
  const luminance = ([r, g, bl]) => [r, g, bl].map((c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

function group(name, body) {
  if (!options.group || options.group === name) describe(`${name} (${engine})`, body);
}

group('Load', () => {
  const state = session();

  it('the first screen says what to choose, and that a file can be dropped', async () => {
    const page = await openPage(state);
    const dialog = await shownDialog(page, 'kibu-open');
    await shot(page, 'first-screen.png');
    assert.equal(await dialog.$eval('h2', (e) => e.textContent), 'Open');
    const about = await dialog.$eval('p', (e) => e.textContent);
    assert.match(about, /DIVODODA\.DAT/);
    assert.match(about, /drop/);
    assert.equal((await dialog.$$('input[type=file]')).length, 1);
    assert.deepEqual(await dialog.$$eval('button', (all) => all.map((b) => b.textContent)), ['Cancel']);
    assert.equal(await page.title(), TITLE);
    assert.equal(await page.$eval('h1', (e) => e.textContent), TITLE, 'the page has its heading');
    assert.equal(await page.$eval('.kibu-form', (e) => e.hidden), true, 'the dialog comes before the window');
    // The file input is named by its label, as Chromium's accessibility tree
    // reads it (in Firefox, axe-core below finds it labelled).
    if (engine === 'chromium') {
      const named = await page.accessibility.snapshot({ root: await dialog.$('input[type=file]') });
      assert.equal(named.name, 'Package file');
    }
    assert.equal(await page.evaluate(() => document.activeElement.type), 'file', 'focus starts on the file');
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(page.kibuErrors, []);
    await page.close();
  });

  it('packages chosen show their caption, both boxes and the gauge', async () => {
    for (const [name, options_, caption, shown, gauge] of [
      ['2.00', {}, 'Zubba Kibu package V2.00', ['65', '0'], 'sample-package'],
      ['1.10', { version: '1.10', size: 82, count: 10, batches: [] }, 'Zubba Kibu package V1.10', ['10', '0'], 'one-stage-4'],
    ]) {
      const page = await openPage(state);
      await choose(page, packageFile(`${name}.dat`, options_));
      await waitForForm(page);
      assert.equal(await page.title(), caption, name);
      assert.equal(await page.$eval('h1', (e) => e.textContent), caption, 'the caption heads the page');
      assert.deepEqual(await boxes(page), shown, name);
      await assertGauge(page, gauge);
      assert.deepEqual(await notchStains(page), []);
      await shot(page, `package-${name}.png`);
      assert.deepEqual(await axeViolations(page), [], name);
      await page.close();
    }
  });

  it('the days open are counted from the local clock', async () => {
    const page = await openPage(state);
    await choose(page, packageFile('ten-days.dat', { date: await localDate(page, 10) }));
    await waitForForm(page);
    assert.deepEqual(await boxes(page), ['65', '10']);
    await page.close();
  });

  it('three packages one after another, by the button, Ctrl+O and a drop, each from a clean start', async () => {
    const page = await openPage(state);
    await choose(page, packageFile('first.dat'));
    await waitForForm(page);
    await assertGauge(page, 'sample-package');
    // Nothing reloads the page: what the page holds stays.
    await page.evaluate(() => { window.kibuSamePage = true; });

    // The button; the page's dialog's Cancel leaves the package shown.
    await page.click('#kibu-open');
    await shownDialog(page, 'kibu-open');
    await clickButton(page, "//dialog[@open]", 'Cancel');
    await waitForForm(page);
    assert.equal(await page.title(), 'Zubba Kibu package V2.00');
    await page.click('#kibu-open');
    await choose(page, packageFile('second.dat', { version: '1.10', size: 82, count: 10, batches: [] }));
    await page.waitForFunction(() => document.title.endsWith('V1.10'));
    await waitForForm(page);
    assert.deepEqual(await boxes(page), ['10', '0']);
    await assertGauge(page, 'one-stage-4');

    // The shortcut.
    await pressControlO(page);
    await choose(page, packageFile('third.dat', { count: 31, date: await localDate(page, 3) }));
    await page.waitForFunction(() => document.title.endsWith('V2.00'));
    await waitForForm(page);
    assert.deepEqual(await boxes(page), ['31', '3']);

    // A drop anywhere while a package is shown.
    await drop(page, packageFile('fourth.dat', { version: '1.10', size: 82, count: 7, batches: [] }));
    await page.waitForFunction(() => document.title.endsWith('V1.10'));
    await waitForForm(page);
    assert.deepEqual(await boxes(page), ['7', '0']);
    await assertGauge(page, 'one-stage-4');

    assert.equal(await page.evaluate(() => window.kibuSamePage), true, 'no reload');
    assert.equal((await page.$$('.kibu-form')).length, 1, 'one window');
    assert.equal((await page.$$('dialog')).length, 0, 'no dialog left');
    assert.deepEqual(page.kibuErrors, []);
    await page.close();
  });

  it('a file dropped on the open dialog is its choice', async () => {
    const page = await openPage(state);
    await shownDialog(page, 'kibu-open');
    await drop(page, packageFile('dropped.dat'));
    await waitForForm(page);
    assert.equal(await page.title(), 'Zubba Kibu package V2.00');
    await page.close();
  });

  it('a file that is not taken asks again and says why', async () => {
    for (const [name, make, why] of [
      ['not a package', () => textFile('notes.txt', 'RIRUZOZ TeO is not enough\n'.repeat(4)),
        '"notes.txt" was not taken: it does not begin as a package file does.'],
      ['empty', () => textFile('empty.dat', ''), '"empty.dat" was not taken: it is empty.'],
      ['too short', () => packageFile('short.dat', { size: 32 }),
        '"short.dat" was not taken: it has 32 bytes, and a package file has at least 33.'],
    ]) {
      const page = await openPage(state);
      await choose(page, make());
      // A new dialog, and no message between.
      const again = await page.waitForFunction(() => {
        const status = document.querySelector('dialog[open].kibu-open .kibu-status');
        return status && !status.hidden && status.textContent;
      }, { timeout: 20000 });
      assert.equal(await again.jsonValue(), why, name);
      assert.equal(await page.$('dialog[open].kibu-message'), null, name);
      if (name === 'not a package') {
        await shot(page, 'not-taken.png');
        assert.deepEqual(await axeViolations(page), []);
      }
      await choose(page, packageFile('good.dat'));
      await waitForForm(page);
      assert.equal(await page.title(), 'Zubba Kibu package V2.00', name);
      await page.close();
    }
  });

  it('Tab stays among the controls of a dialog shown again', async () => {
    const page = await openPage(state);
    await choose(page, textFile('notes.txt', 'not a package'));
    await page.waitForFunction(() => !document.querySelector('dialog[open].kibu-open .kibu-status')?.hidden);
    const visited = [];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press('Tab');
      visited.push(await page.evaluate(() => {
        const a = document.activeElement;
        return a.tagName.toLowerCase() + (a.type ? `:${a.type}` : '');
      }));
    }
    // Past the last control Tab may go to the browser's own controls (seen
    // from the page as its body), never to the dialog itself.
    assert.ok(!visited.includes('dialog'), `Tab visited ${visited.join(', ')}`);
    assert.ok(visited.includes('input:file') && visited.includes('button:button'), visited.join(', '));
    await page.close();
  });

  it('the window follows the browser window; below its least size the page scrolls', async () => {
    const page = await openPage(state);
    await choose(page, packageFile('resize.dat'));
    await waitForForm(page);
    await page.setViewport({ width: 700, height: 600 });
    await page.waitForFunction(() => innerWidth === 700);
    await assertGauge(page, 'sample-package');
    await page.setViewport({ width: 800, height: 260 });
    await page.waitForFunction(() => innerHeight === 260);
    assert.equal(await page.$eval('.kibu-form', (e) => e.clientHeight), 246);
    assert.ok(await page.evaluate(() => document.scrollingElement.scrollHeight > innerHeight));
    await page.close();
  });

  for (const ratio of [1.5, 2]) {
    it(`the gauge in the device's pixels at ratio ${ratio}`, async () => {
      const page = await openPage(state, { first: (p) => p.setViewport({ width: 800, height: 657, deviceScaleFactor: ratio }) });
      await choose(page, packageFile('sample.dat'));
      await waitForForm(page);
      await assertGauge(page, 'sample-package', ratio);
      assert.deepEqual(await notchStains(page), []);
      await page.close();
    });
  }

  it('a new pixel ratio is drawn in the new pixels', async () => {
    const page = await openPage(state);
    await choose(page, packageFile('sample.dat'));
    await waitForForm(page);
    await assertGauge(page, 'sample-package', 1);
    for (const ratio of [2, 3, 1]) {
      await page.setViewport({ width: 800, height: 657, deviceScaleFactor: ratio });
      await page.waitForFunction((r) => devicePixelRatio === r, {}, ratio);
      await assertGauge(page, 'sample-package', ratio);
    }
    await page.close();
  });
});

group('Phone', () => {
  // A phone: 390 by 844 CSS pixels at ratio 3, touch its only pointer.
  const viewport = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const state = session({ viewport, prefs: { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } });

  it('every control is at least 44 pixels square, all text 16 pixels or more, the gauge as wide as the screen', async () => {
    const page = await openPage(state);
    await shownDialog(page, 'kibu-open');
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
    const sizes = () => page.evaluate(() => {
      const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
      const controls = Array.from(document.querySelectorAll('button, input'), (e) => e).filter(shown)
        .map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.type, r.width, r.height]; });
      const texts = Array.from(document.querySelectorAll('h1, h2, p, label, button, input'), (e) => e).filter(shown)
        .map((e) => [e.id || e.tagName, parseFloat(getComputedStyle(e).fontSize)]);
      return { controls, texts };
    });
    const check = async (where) => {
      const { controls, texts } = await sizes();
      assert.deepEqual(controls.filter(([, w, h]) => w < 44 || h < 44), [], `controls under 44 pixels ${where}`);
      assert.deepEqual(texts.filter(([, size]) => size < 16), [], `text under 16 pixels ${where}`);
    };
    await check('on the first screen');
    await shot(page, 'phone-first-screen.png');
    await choose(page, packageFile('phone.dat'));
    await waitForForm(page);
    await check('with a package');
    // The face draws the program's 8 points at 16 pixels: 1.5 CSS pixels a pixel.
    const face = await faceState(page);
    assert.equal(face.zoom, 1.5);
    await assertGauge(page, 'sample-package', 3);
    const layout = await page.evaluate(() => {
      const dial = document.querySelector('.kibu-picture').getBoundingClientRect();
      const first = document.querySelector('input.kibu-edit').getBoundingClientRect();
      return { dialLeft: dial.left, dialWidth: dial.width, dialBottom: dial.bottom, boxTop: first.top,
        width: innerWidth, scrollWidth: document.scrollingElement.scrollWidth };
    });
    // The face is tall enough that its width alone sets the dial's size
    // (the dial's centre lies 20 pixels above the face's), and the dial
    // spans the width but for the room of the scale's labels.
    assert.ok(Math.floor(face.height / 2) - 20 >= Math.floor(face.width / 2), `a face of ${face.width}x${face.height}`);
    assert.ok(layout.dialWidth >= layout.width * 0.7, `a dial ${layout.dialWidth} wide in ${layout.width}`);
    assert.ok(layout.boxTop > layout.dialBottom && layout.boxTop - layout.dialBottom < 60,
      `the numbers ${layout.boxTop - layout.dialBottom} pixels under the dial`);
    assert.equal(layout.scrollWidth, layout.width, 'nothing wider than the screen');
    await shot(page, 'phone-package.png');
    assert.deepEqual(await axeViolations(page), []);
    await page.close();
  });

  it('a window not shown yet takes no room on the page', async () => {
    // The page lays a phone's form out as a grid: that must not show a form the program has not shown.
    const page = await openPage(state, {
      first: (p) => p.evaluateOnNewDocument(() => {
        window.kibuHiddenForms = [];
        new MutationObserver((records) => {
          for (const node of records.flatMap((record) => Array.from(record.addedNodes))) {
            if (node.classList?.contains('kibu-form') && node.hidden) window.kibuHiddenForms.push(node.getClientRects().length);
          }
        }).observe(document, { childList: true, subtree: true });
      }),
    });
    await shownDialog(page, 'kibu-open');
    assert.deepEqual(await page.evaluate(() => window.kibuHiddenForms), [0], 'boxes of the hidden form');
    await page.close();
  });
});

group('Messages', () => {
  const state = session();

  it('each failure gives its message and its end', async () => {
    for (const [name, answer, heading, text, ends, caption, shown] of [
      ['wrong version', (page) => choose(page, packageFile('v305.dat', { version: '3.05' })),
        'Error', 'Error! File "DIVODODA.DAT" has wrong version number: "3.05"', true],
      ['cancel', (page) => clickButton(page, '//dialog[@open]', 'Cancel'), 'Error', INVALID, true],
      ['escape', (page) => page.keyboard.press('Escape'), 'Error', INVALID, true],
      ['127-byte 2.00 file', (page) => choose(page, packageFile('short.dat', { size: 127 })),
        TITLE, 'Stream read error.', false, TITLE, ['', '']],
      ['bad date', (page) => choose(page, packageFile('bad-date.dat', { count: 31, date: '2026.1x.06' })),
        TITLE, "'1x' is not a valid integer value.", false, 'Zubba Kibu package V2.00', ['31', '']],
    ]) {
      const page = await openPage(state);
      await shownDialog(page, 'kibu-open');
      await answer(page);
      assert.deepEqual(await message(page), [heading, text], name);
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'OK', name);
      await shot(page, `message-${name.replaceAll(' ', '-')}.png`);
      assert.deepEqual(await axeViolations(page), [], name);
      await clickButton(page, "//dialog[@open]", 'OK');
      if (ends) {
        await assertClosed(page);
      } else {
        await waitForForm(page);
        assert.equal(await page.title(), caption, name);
        assert.deepEqual(await boxes(page), shown, name);
        await assertGauge(page, 'empty');
        // Another package from here, without a reload.
        await page.click('#kibu-open');
        await choose(page, packageFile('after.dat'));
        await page.waitForFunction(() => document.title.endsWith('V2.00') &&
          document.querySelector('input.kibu-edit')?.value === '65');
        await waitForForm(page);
        await assertGauge(page, 'sample-package');
      }
      await page.close();
    }
  });

  async function assertClosed(page) {
    await page.waitForSelector('#kibu-closed:not([hidden])');
    assert.equal((await page.$$('.kibu-form')).length, 0, 'the window is gone');
    assert.match(await page.$eval('#kibu-closed', (e) => e.textContent), /The viewer has closed\./);
    assert.equal(await page.title(), TITLE);
    await shot(page, 'closed.png');
    assert.deepEqual(await axeViolations(page), []);
    // Another package: the page starts the program over, with its dialog.
    await page.evaluate(() => { window.kibuSamePage = true; });
    await page.click('#kibu-open-another');
    await choose(page, packageFile('again.dat'));
    await waitForForm(page);
    assert.equal(await page.title(), 'Zubba Kibu package V2.00');
    assert.equal(await page.evaluate(() => window.kibuSamePage), true, 'no reload');
    assert.equal(await page.$eval('#kibu-closed', (e) => e.hidden), true);
  }
});

group('Page', () => {
  const state = session();

  it('nothing is stored and nothing leaves the machine', async () => {
    const asked = [];
    state.site.paths.length = 0;
    const page = await openPage(state, {
      first: (p) => p.on('request', (request) => asked.push(request.url())),
    });
    await choose(page, packageFile('private.dat'));
    await waitForForm(page);
    await page.click('#kibu-open');
    await choose(page, packageFile('second.dat'));
    await waitForForm(page);
    // The site's own files in the service worker's cache, and nothing else anywhere.
    await controlled(page);
    const stored = await page.evaluate(async () => {
      const databases = await indexedDB.databases();
      const cached = {};
      for (const name of await caches.keys()) {
        cached[name] = (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname).sort();
      }
      return { cookies: document.cookie, local: localStorage.length, session: sessionStorage.length,
        databases: databases.length, caches: cached };
    });
    assert.deepEqual(stored, { cookies: '', local: 0, session: 0, databases: 0,
      caches: { [SITE_CACHE]: SITE_KEPT.map((name) => new URL(name, state.site.url).pathname).sort() } });
    const paths = new Set(state.site.paths);
    assert.deepEqual([...paths].filter((p) => !SITE_FILES.has(p)), []);
    // The worker's copy of the program comes from the browser's cache.
    assert.equal(state.site.paths.filter((p) => p.endsWith('.wasm')).length, 1, 'the program fetched once');
    assert.ok(asked.some((url) => url.endsWith('.wasm')), asked.join(' '));
    assert.deepEqual(asked.filter((url) => !url.startsWith(state.site.url) && !url.startsWith('data:')), []);
    await page.close();
  });

  it('a browser without WebAssembly is told so', async () => {
    const page = await openPage(state, {
      first: (p) => p.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; }),
    });
    await page.waitForSelector('#kibu-no-wasm:not([hidden])');
    assert.match(await page.$eval('#kibu-no-wasm', (e) => e.textContent), /needs WebAssembly/);
    assert.equal(await page.$('dialog[open]'), null);
    await shot(page, 'no-webassembly.png');
    await page.close();
  });
});

group('Offline', () => {
  const state = session();
  const folders = fs.mkdtempSync(path.join(os.tmpdir(), 'kibu-site-'));
  after(() => fs.rmSync(folders, { recursive: true, force: true }));

  it('after one visit the viewer opens and works with the server stopped, reload included', async () => {
    const page = await openPage(state);
    await shownDialog(page, 'kibu-open');
    await controlled(page);
    await state.site.close();
    await page.reload();
    await choose(page, packageFile('offline.dat'));
    await waitForForm(page);
    assert.equal(await page.title(), 'Zubba Kibu package V2.00');
    assert.deepEqual(await boxes(page), ['65', '0']);
    await assertGauge(page, 'sample-package');
    // Another package, still with no network.
    await page.click('#kibu-open');
    await choose(page, packageFile('offline-second.dat', { version: '1.10', size: 82, count: 10, batches: [] }));
    await page.waitForFunction(() => document.title.endsWith('V1.10'));
    assert.deepEqual(await boxes(page), ['10', '0']);
    assert.deepEqual(page.kibuErrors, []);
    await page.close();
  });

  it('a new version served replaces the old one', async () => {
    // The same site with another page and worker, as a new build gives them.
    const second = path.join(folders, 'second');
    fs.cpSync(options.site, second, { recursive: true });
    const page0 = path.join(second, 'index.html');
    fs.writeFileSync(page0, fs.readFileSync(page0, 'utf8').replace('<meta charset="utf-8">',
      '<meta charset="utf-8">\n<meta name="kibu-build" content="second">'));
    const newCache = `${SITE_CACHE}0`;
    fs.writeFileSync(path.join(second, 'sw.js'), worker.replace(SITE_CACHE, newCache));

    const site = await serve(options.site);
    try {
      const page = await state.browser.newPage();
      await page.goto(site.url);
      await shownDialog(page, 'kibu-open');
      await controlled(page);
      const build = () => page.evaluate(() => document.querySelector('meta[name=kibu-build]')?.content ?? 'first');
      assert.equal(await build(), 'first');
      site.serve(second);
      // The old worker answers this load; the browser finds the new worker meanwhile.
      await page.reload();
      await page.waitForFunction((name) => caches.keys().then((names) => names.length === 1 && names[0] === name),
        { timeout: 30000, polling: 250 }, newCache);
      await page.reload();
      await shownDialog(page, 'kibu-open');
      assert.equal(await build(), 'second');
      await choose(page, packageFile('new-version.dat'));
      await waitForForm(page);
      assert.equal(await page.title(), 'Zubba Kibu package V2.00');
      await page.close();
    } finally {
      await site.close();
    }
  });
});

group('Colours', () => {
  // A dark high-contrast scheme, as Windows' high contrast black turns on in
  // a browser: Firefox forces its own colours when told to, Chromium is told
  // through the DevTools protocol.
  const state = session({ prefs: {
    'browser.display.document_color_use': 2,
    'browser.display.use_system_colors': false,
    'browser.display.background_color': '#000000',
    'browser.display.foreground_color': '#ffffff',
  } });

  it('under forced colours the gauge takes the page\'s canvas and text colours', async () => {
    const page = await openPage(state);
    await choose(page, packageFile('forced.dat'));
    await waitForForm(page);
    if (engine === 'chromium') {
      // Turned on while the package is shown: the window takes the new colours.
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' },
        { name: 'prefers-color-scheme', value: 'dark' }] });
    }
    assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
    await checkScale(page);
  });
});

// The gauge in the system's colours: the face in the page's canvas colour, the
// scale's labels (the window's text) in its text colour, which stands out
// from the face.
async function checkScale(page) {
  await sleep(300);
  const face = await faceState(page);
  const expected = await page.evaluate(() => {
    const probe = (name) => {
      const span = document.createElement('span');
      span.style.color = name;
      document.body.append(span);
      const rgb = getComputedStyle(span).color.match(/[0-9]+/g).map(Number);
      span.remove();
      return rgb;
    };
    return { canvas: probe('Canvas'), text: probe('CanvasText') };
  });
  const faceRgb = [face.face >> 16, (face.face >> 8) & 255, face.face & 255];
  assert.deepEqual(faceRgb, expected.canvas, 'the face is the page\'s canvas colour');
  assert.ok(contrast(expected.text, expected.canvas) >= 4.5, 'a scheme whose text stands out');
  // The label "50" under the dial: the pixels between the dial's rim and the
  // face's foot, a few pixels either side of the middle.
  const region = await page.evaluate(() => {
    const face = document.querySelector('.kibu-form canvas').getBoundingClientRect();
    const dial = document.querySelector('.kibu-picture').getBoundingClientRect();
    return { x: dial.left + dial.width / 2 - face.left, top: dial.bottom - face.top + 3, bottom: dial.bottom - face.top + 20 };
  });
  const scale = face.deviceWidth / face.cssWidth;
  const points = [];
  for (let y = Math.round(region.top * scale); y < Math.round(region.bottom * scale); ++y) {
    for (let x = Math.round((region.x - 8) * scale); x < Math.round((region.x + 8) * scale); ++x) points.push([x, y]);
  }
  const shown = await pixels(page, points);
  const best = Math.max(...shown.map((p) => contrast(p, faceRgb)));
  const nearest = shown.reduce((a, p) => (contrast(p, expected.text) < contrast(a, expected.text) ? p : a));
  assert.ok(best >= 4.5, `the scale's label at ${best.toFixed(2)}:1 against the face`);
  assert.ok(contrast(nearest, expected.text) < 1.2, `the label in the text colour ${expected.text}, not ${nearest}`);
  // The rim on the left, right and bottom, in the text colour too: at least
  // 3:1 (WCAG's figure for graphics) at its line, a pixel either way.
  const dial = await page.evaluate(() => {
    const face = document.querySelector('.kibu-form canvas').getBoundingClientRect();
    const d = document.querySelector('.kibu-picture').getBoundingClientRect();
    return { x: d.left + d.width / 2 - face.left, y: d.top + d.height / 2 - face.top, r: (d.width - 1) / 2 };
  });
  for (const [name, dx, dy] of [['right', 1, 0], ['bottom', 0, 1], ['left', -1, 0]]) {
    const x = Math.round((dial.x + dx * dial.r) * scale), y = Math.round((dial.y + dy * dial.r) * scale);
    const around = await pixels(page, [-1, 0, 1].flatMap((i) => [[x + i * Math.abs(dx), y + i * Math.abs(dy)]]));
    const rim = Math.max(...around.map((p) => contrast(p, faceRgb)));
    assert.ok(rim >= 3, `the rim on the ${name} at ${rim.toFixed(2)}:1 against the face`);
  }
  await shot(page, 'forced-colours.png');
  assert.deepEqual(await axeViolations(page), []);
  await page.close();
}

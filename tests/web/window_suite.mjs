// Runs a GoogleTest program built for the page (the window suite) in a real
// browser and hands its output and result to CTest. The program runs in the
// site's own page with the real browser backend; what a user does, the
// program asks of this runner (window.kibuHost), which does it through the
// browser's automation, as trusted input. What assistive technology reads
// comes from the browser's accessibility tree.
//
//   node window_suite.mjs --page DIR --engine chromium|firefox [-- GTEST_ARGS...]

import { launch, parseArguments, serve } from './browser.mjs';

const options = parseArguments(process.argv.slice(2));
const engine = options.engine || 'chromium';
const site = await serve(options.page);
const browser = await launch(engine);
let failed = false;

try {
  const page = await browser.newPage();
  page.on('console', (message) => console.log(message.text()));
  page.on('pageerror', (error) => {
    console.log(`page error: ${error.message}`);
    failed = true;
  });
  await page.evaluateOnNewDocument((args) => {
    window.Module = {
      arguments: args,
      kibuTestsDone(result) { window.kibuTestResult = result; },
    };
  }, ['--gtest_color=no', ...options.rest]);

  async function element(number) {
    return page.evaluateHandle((n) => Module.kibuElements[n], number);
  }

  async function accessible(number, what) {
    const handle = await element(number);
    if (what === 'bounds') {
      const box = await handle.boundingBox();
      return box ? [box.x, box.y, box.width, box.height].map(Math.round).join(' ') : '';
    }
    // Over WebDriver BiDi the tree can be searched but not read.
    if (engine !== 'chromium') return `(no accessibility tree read in ${engine})`;
    const node = await page.accessibility.snapshot({ root: handle, interestingOnly: false });
    return node ? node[what] ?? '' : '(no object)';
  }

  const viewport = () => page.viewport();
  await page.exposeFunction('kibuHost', async (request) => {
    switch (request.do) {
      case 'activate':
        await page.bringToFront();
        return '';
      case 'resize':
        await page.setViewport({ ...viewport(), width: request.width, height: request.height });
        return '';
      case 'type':
        await page.keyboard.type(request.text);
        return '';
      case 'click':
        await page.mouse.click(request.x, request.y);
        return '';
      case 'tab':
        if (request.backwards) await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        if (request.backwards) await page.keyboard.up('Shift');
        return '';
      case 'accessible':
        return accessible(request.element, request.what);
      default:
        throw new Error(`no action ${request.do}`);
    }
  });

  await page.goto(site.url);
  const done = await page.waitForFunction(() => window.kibuTestResult !== undefined && [window.kibuTestResult],
    { timeout: Number(process.env.KIBU_SUITE_TIMEOUT || 240) * 1000, polling: 250 });
  const [result] = await done.jsonValue();
  if (result !== 0) failed = true;
} catch (error) {
  console.log(`the test program did not finish: ${error.message}`);
  failed = true;
} finally {
  await browser.close();
  await site.close();
}
process.exit(failed ? 1 : 0);

// The web edition's figures, each beside its baseline in the same run, in chromium-headless-shell:
// the site's transfer size, the first picture against a page that puts one 640 x 432 picture,
// idle CPU in the main menu against a page that repaints a 4 x 4 square ten times a second and
// in a waiting category, and a press (key and tap) to the first picture of its action. Prints
// the section of docs/performance.md, or with --write FILE replaces it there.
//
//   node bench/web/figures.mjs [--write FILE] [--runs N]    (bench/web/figures sets it up)

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { capPoint, launch, serve, site, waitForKeyWait, waitForLine, waitForState } from '../../tests/web/support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const options = process.argv.slice(2);
const option = (name) => { const at = options.indexOf(name); return at >= 0 ? options[at + 1] : undefined; };
const runs = Number(option('--runs') ?? 9);
const write = option('--write');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)}`;
const kilobytes = (bytes) => (bytes / 1000).toFixed(1);

// The site's files as a server sends them, compressed as it may: gzip at level 9 and brotli
// at quality 11.
function transferSizes(folder, files) {
  return files.map((file) => {
    const bytes = fs.readFileSync(path.join(folder, file));
    return { file, raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length,
             brotli: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length };
  });
}

const browser = await launch('chromium-headless-shell');
const siteServer = await serve(site());
const baselineServer = await serve(here);

// A page in a browser context of its own: nothing cached from the run before.
async function freshPage(url, viewport = { width: 1300, height: 900 }, beforeScripts = null) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
  await page.goto(url);
  return { page, context };
}

// From the start of the navigation to the first picture in the canvas.
async function firstPicture(url) {
  const { page, context } = await freshPage(url);
  await page.waitForFunction(() => (window.kuimaruPage?.firstPictureMs ?? window.firstPictureMs) != null, { polling: 'raf' });
  const ms = await page.evaluate(() => window.kuimaruPage?.firstPictureMs ?? window.firstPictureMs);
  await context.close();
  return ms;
}

// The page's main-thread CPU over `seconds`, in percent of one core.
async function cpu(page, seconds) {
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const taskSeconds = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await taskSeconds();
  await sleep(seconds * 1000);
  const used = (await taskSeconds()) - before;
  await session.detach();
  return (100 * used) / seconds;
}

// From the press's event to the first picture that its action puts into the canvas. The
// page's own handlers draw at once, so the event is noted by a listener that comes before
// them: one put in place before the page's script runs.
const noteEvents = () => {
  window.benchPress = { event: null, picture: null };
  const note = (event) => {
    if (event.type === 'pointerdown' || ['F1', 'F2', 'F3', 'F4', 'F5'].includes(event.key)) window.benchPress.event ??= event.timeStamp;
  };
  window.addEventListener('keydown', note, true);
  window.addEventListener('pointerdown', note, true);
};
async function pressLatency(page, press) {
  await page.evaluate(() => {
    window.benchPress = { event: null, picture: null };
    if (window.benchPut) return;
    window.benchPut = window.kuimaruPage.putCanvas;
    window.kuimaruPage.putCanvas = (...args) => {
      if (window.benchPress.event !== null) window.benchPress.picture ??= performance.now();
      window.benchPut(...args);
    };
  });
  await press();
  await page.waitForFunction(() => window.benchPress.picture !== null, { polling: 'raf' });
  return page.evaluate(() => window.benchPress.picture - window.benchPress.event);
}

const files = ['index.html', 'kuimaru.js', 'kuimaru.wasm', 'manifest.webmanifest', 'service-worker.js', 'kuimaru-192.png', 'kuimaru-512.png'];
const sizes = transferSizes(site(), files);
const total = (key) => sizes.reduce((sum, file) => sum + file[key], 0);
const single = transferSizes(path.dirname(process.env.KUIMARU_SINGLE_PAGE), [path.basename(process.env.KUIMARU_SINGLE_PAGE)])[0];

const pageFirst = [], baselineFirst = [];
for (let run = 0; run < runs; ++run) {
  pageFirst.push(await firstPicture(siteServer.url));
  baselineFirst.push(await firstPicture(baselineServer.url + 'one_picture.html'));
}

// Without the trace, as a visitor has it: the main menu is there once its prompt is. Three
// rounds of 10 s each, the page and the baseline in turn, so that both meet the same load.
const mainMenuCpus = [], categoryCpus = [], squareCpus = [];
for (let round = 0; round < 3; ++round) {
  const idle = await freshPage(siteServer.url);
  await idle.page.waitForFunction(() => document.querySelectorAll('#captions > div')[22]?.textContent.includes('【Ｆ１'), { timeout: 30000 });
  await sleep(1000);
  mainMenuCpus.push(await cpu(idle.page, 10));
  await idle.page.keyboard.press('F2');
  await idle.page.waitForFunction(() => window.kuimaruPage.waiting, { timeout: 30000 });
  await sleep(1000);
  categoryCpus.push(await cpu(idle.page, 10));
  await idle.context.close();
  const square = await freshPage(baselineServer.url + 'square.html');
  await sleep(1000);
  squareCpus.push(await cpu(square.page, 10));
  await square.context.close();
}
const mainMenuCpu = median(mainMenuCpus), categoryCpu = median(categoryCpus), squareCpu = median(squareCpus);

// Each run: F2 on the main menu, then F5 in the category; a tap on the F2 cap, then on F5.
const keyLatency = [], tapLatency = [];
const presses = await freshPage(siteServer.url + '?trace', { width: 1300, height: 900, hasTouch: true }, noteEvents);
let from = 0;
const atMainMenu = async () => {
  from = await waitForState(presses.page, 'MainMenuWaiting', from);
  from = await waitForLine(presses.page, 'wait 10', { from });
};
for (let run = 0; run < runs; ++run) {
  for (const [how, latencies] of [['key', keyLatency], ['tap', tapLatency]]) {
    await atMainMenu();
    const press = (key) => async () => {
      if (how === 'key') await presses.page.keyboard.press(`F${key}`);
      else { const point = await capPoint(presses.page, key); await presses.page.touchscreen.tap(point.x, point.y); }
    };
    latencies.push(await pressLatency(presses.page, press(2)));
    from = await waitForKeyWait(presses.page, 'CategoryWaiting 2', 'color 0 - 4');
    latencies.push(await pressLatency(presses.page, press(5)));
  }
}
await presses.context.close();

const version = await browser.version();
await browser.close();
await siteServer.close();
await baselineServer.close();

const firstRatio = median(pageFirst) / median(baselineFirst);
const met = (ok) => (ok ? 'met' : '**not met**');
const when = new Date().toISOString().replace('T', ' ').slice(0, 16);
const section = `## The web edition, measured in chromium-headless-shell

Measured by \`bench/web/figures\` in ${version} (Debian's chromium-headless-shell), ${when} UTC;
medians of ${runs} runs. Load average (1, 5, 15 min) at the end: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}.

| Figure | Result | Baseline or goal | Met |
|---|---|---|---|
| Transfer size of the site, all ${files.length} files, gzip / brotli | ${kilobytes(total('gzip'))} KB / ${kilobytes(total('brotli'))} KB (${kilobytes(total('raw'))} KB as stored) | at most 250 KB gzip | ${met(total('gzip') <= 250000)} |
| of which kuimaru.wasm, gzip / brotli | ${kilobytes(sizes[2].gzip)} KB / ${kilobytes(sizes[2].brotli)} KB (${kilobytes(sizes[2].raw)} KB) | - | - |
| of which kuimaru.js, gzip / brotli | ${kilobytes(sizes[1].gzip)} KB / ${kilobytes(sizes[1].brotli)} KB (${kilobytes(sizes[1].raw)} KB) | - | - |
| The single page kuimaru.html, gzip / brotli | ${kilobytes(single.gzip)} KB / ${kilobytes(single.brotli)} KB (${kilobytes(single.raw)} KB) | - | - |
| Navigation to the first picture in the canvas | ${median(pageFirst).toFixed(1)} ms (${spread(pageFirst)}) | a page that puts one 640 x 432 picture: ${median(baselineFirst).toFixed(1)} ms (${spread(baselineFirst)}) | - |
| First picture / baseline | ${firstRatio.toFixed(2)} × | at most 2 × | ${met(firstRatio <= 2)} |
| Idle CPU of the page, main menu (the twinkle) | ${mainMenuCpu.toFixed(2)} % of one core (${mainMenuCpus.map((c) => c.toFixed(2)).join(', ')}) | a page repainting a 4 x 4 square ten times a second: ${squareCpu.toFixed(2)} % (${squareCpus.map((c) => c.toFixed(2)).join(', ')}) | ${met(mainMenuCpu <= squareCpu)} |
| Idle CPU of the page, a category waiting for a key | ${categoryCpu.toFixed(2)} % of one core | 0 | ${met(categoryCpu < 0.05)} |
| Key press to the first picture of its action | ${median(keyLatency).toFixed(1)} ms (${spread(keyLatency)}) | under 16.7 ms (one frame) | ${met(median(keyLatency) < 16.7)} |
| Tap on a key cap to the first picture of its action | ${median(tapLatency).toFixed(1)} ms (${spread(tapLatency)}) | under 16.7 ms (one frame) | ${met(median(tapLatency) < 16.7)} |

Methods: the site is served from the loopback address by a small static server, without
compression; the sizes are those of each file compressed as a server would send it (gzip at
level 9, brotli at quality 11). The glyph table in kuimaru.wasm holds only the one-column
characters and those of the program's captions. The first picture runs from the start of the
navigation (performance.now() 0) to the first putImageData into the page's canvas (its opening's welcome
captions), each run in a browser context of its own, so that nothing is cached; the baseline
page puts one picture of 640 x 432 from its inline script, and the two alternate. Idle CPU is
the page's main-thread task time (the DevTools protocol's TaskDuration) over 10 s, at the
real pause unit of 10 ms, the median of three rounds in which the page and the baseline take
turns; the baseline's canvas is shown at twice its size, as large as the page's screen in the
same window. A press runs from its event's time stamp (keydown from puppeteer's
keyboard, pointerdown from its touchscreen) to the first putImageData after it; F2 on the main
menu and F5 in the category take turns.
`;

if (!write) {
  process.stdout.write(section);
} else {
  const page = fs.readFileSync(write, 'utf8');
  const begin = '<!-- web-figures -->\n', end = '<!-- /web-figures -->\n';
  const wrapped = begin + section + end;
  const at = page.indexOf(begin), upto = page.indexOf(end);
  const updated = at >= 0 && upto > at ? page.slice(0, at) + wrapped + page.slice(upto + end.length)
                                       : page.replace(/\n*$/, '\n\n') + wrapped;
  fs.writeFileSync(write + '.part', updated);
  fs.renameSync(write + '.part', write);
}

// The page in one of Debian's browsers (KUIMARU_BROWSER): presses by key, click and tap give
// the Linux build's trace with each press at the same step and the same pixels, in the canvas
// and on the screen; the whole tour at the real pause unit; the fit at every device-pixel
// ratio and on an upright phone; the text mirror; the single page from the disk; the site
// offline after its first visit.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  capPoint, differingPixels, launch, linuxRun, pageScreen, readPng, scriptFromTrace, serve,
  singlePage, site, textLayerFromTrace, traceLines, waitForKeyWait, waitForLine, waitForState, width, height,
} from './support.mjs';

const browserName = process.env.KUIMARU_BROWSER ?? 'chromium-headless-shell';
const desk = { width: 1300, height: 900, deviceScaleFactor: 1 };
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server, browser;
before(async () => {
  server = await serve(site());
  browser = await launch(browserName);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function open(query, viewport = desk, url = server.url) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(url + query);
  return page;
}

async function pressBy(page, how, key) {
  if (how === 'key') {
    await page.keyboard.press(`F${key}`);
    return;
  }
  const point = await capPoint(page, key);
  if (how === 'click') await page.mouse.click(point.x, point.y);
  else await page.touchscreen.tap(point.x, point.y);
}

// The device pixels of the canvas as the browser shows them: each is the screen pixel that
// the fit puts there, at a whole factor exactly. The stage begins at the page's top left.
async function differingOnScreen(page, screen) {
  const fit = await page.evaluate(() => window.kuimaruPage.fit);
  const shot = readPng(Buffer.from(await page.screenshot()));
  let count = 0;
  for (let y = 0; y < fit.height; ++y) {
    for (let x = 0; x < fit.width; ++x) {
      const wanted = screen.pixels[Math.floor(y / fit.factor) * width + Math.floor(x / fit.factor)];
      if (shot.pixels[(fit.top + y) * shot.width + fit.left + x] !== wanted) ++count;
    }
  }
  return count;
}

// Runs `presses` ({ how, key, at: [state, step] }) on the page, up to `until` ([state, step]
// where the flow then waits for a key, or ['Halted']); then the same presses at the same steps
// in the Linux build give the page's trace and its screen.
async function checkAgainstLinux(page, presses, until, { onScreen = true } = {}) {
  // Each press waits for its state after the press before it.
  let from = 0;
  for (const press of presses) {
    const entered = await waitForState(page, press.at[0], from);
    from = press.at[1] ? await waitForLine(page, press.at[1], { from: entered }) : entered;
    await pressBy(page, press.how, press.key);
  }
  if (until[0] === 'Halted') {
    await waitForLine(page, 'state Halted');
    await page.waitForFunction(() => window.kuimaruPage.ended, { polling: 'raf' });
  } else {
    await waitForKeyWait(page, until[0], until[1]);
  }
  const lines = await traceLines(page);
  const script = scriptFromTrace(lines) + `until ${until[0]}\n` + (until[1] ? `after "${until[1]}"\n` : '');
  const linux = linuxRun(script);
  // The web edition starts no program: its reason differs by nature.
  const alike = (trace) => trace.map((line) => line.replace(/^run failed: .*/, 'run failed: (the reason)'));
  assert.deepEqual(alike(lines), alike(linux.trace.split('\n').slice(0, -1)), `the Linux trace of:\n${script}`);
  const screen = await pageScreen(page);
  assert.equal(differingPixels(screen, linux.shot), 0, 'pixels in the canvas differ from the Linux shot');
  if (onScreen) assert.equal(await differingOnScreen(page, screen), 0, 'pixels on the screen differ');
  return lines;
}

const category2 = ['CategoryWaiting 2', 'color 0 - 4'];
const mainMenu = ['MainMenuWaiting', 'wait 10'];

describe(`presses in ${browserName}`, () => {
  const cases = [
    { name: 'F2 from the keyboard on the main menu', presses: [{ how: 'key', key: 2, at: mainMenu }], until: category2 },
    { name: 'a click on the F2 cap', presses: [{ how: 'click', key: 2, at: mainMenu }], until: category2 },
    { name: 'a tap on the F2 cap', presses: [{ how: 'tap', key: 2, at: mainMenu }], until: category2 },
    { name: 'F3 during the opening is dropped, F5 on the main menu too, then F3 opens the inverse category',
      query: '?trace',
      presses: [{ how: 'key', key: 3, at: ['Opening'] }, { how: 'key', key: 5, at: mainMenu }, { how: 'key', key: 3, at: mainMenu }],
      until: ['CategoryWaiting 3', 'color 0 - 4'] },
    // The transition clears the key bar's caps first: a click there presses nothing, F1 does.
    // At twice the real pause unit, so that the transition (33 units) lasts long enough to be
    // caught on a busy machine.
    { name: 'a click and F1 during the transition into the intersection category', query: '?trace&pause-unit-ms=20',
      presses: [{ how: 'key', key: 2, at: mainMenu }, { how: 'click', key: 1, at: ['CategoryTransition 2', 'wait 1'] },
                { how: 'key', key: 1, at: ['CategoryTransition 2', 'wait 1'] }],
      until: ['CategoryWaiting 1', 'color 0 - 4'], taken: ['press F2 taken', 'press F1 taken'] },
    { name: 'taps on F4 in the intersection category: the closing screen',
      presses: [{ how: 'tap', key: 2, at: mainMenu }, { how: 'tap', key: 4, at: category2 }], until: ['Halted'] },
    { name: 'F4 then F1 in the miscellaneous category: the notice of the start that fails',
      presses: [{ how: 'key', key: 4, at: mainMenu }, { how: 'click', key: 1, at: ['CategoryWaiting 4', 'color 0 - 4'] }],
      until: ['CategoryWaiting 4'] },
  ];
  for (const { name, presses, until, query, taken } of cases) {
    test(name, async () => {
      const page = await open(query ?? '?trace&pause-unit-ms=0');
      const lines = await checkAgainstLinux(page, presses, until);
      if (taken) assert.deepEqual(lines.filter((line) => line.startsWith('press ')), taken);
      await page.close();
    });
  }

  test('a tap on the F2 cap of an upright phone', async () => {
    const page = await open('?trace&pause-unit-ms=0', phone);
    await checkAgainstLinux(page, [{ how: 'tap', key: 2, at: mainMenu }], category2, { onScreen: false });
    await page.close();
  });

  test('F1 to F5 with Ctrl or Alt held are no presses, nor are the repeats of a key held down', async () => {
    const page = await open('?trace&pause-unit-ms=0');
    await waitForLine(page, 'state MainMenuWaiting');
    await pressBy(page, 'key', 2);
    await waitForKeyWait(page, ...category2);
    for (const modifier of ['Control', 'Alt']) {
      await page.keyboard.down(modifier);
      await page.keyboard.press('F5');
      await page.keyboard.up(modifier);
    }
    // Held down: the second keydown is a repeat.
    await page.keyboard.down('F3');
    await page.keyboard.down('F3');
    await page.keyboard.up('F3');
    await waitForLine(page, 'state MainMenuWaiting', { from: (await traceLines(page)).indexOf('press F3 taken') });
    await pressBy(page, 'key', 4);
    const lines = await checkAgainstLinux(page, [], ['CategoryWaiting 4', 'color 0 - 4']);
    assert.deepEqual(lines.filter((line) => line.startsWith('press ')), ['press F2 taken', 'press F3 taken', 'press F4 taken']);
    await page.close();
  });
});

describe(`the whole tour at the real pause unit in ${browserName}`, () => {
  test('every category and back, then the closing screen', async () => {
    const started = Date.now();
    const page = await open('?trace');
    const presses = [];
    for (const key of [1, 2, 3, 4]) {
      presses.push({ how: 'key', key, at: mainMenu });
      presses.push({ how: 'key', key: 5, at: [`CategoryWaiting ${key}`, 'color 0 - 4'] });
    }
    presses.push({ how: 'key', key: 2, at: mainMenu }, { how: 'key', key: 4, at: category2 });
    const lines = await checkAgainstLinux(page, presses, ['Halted']);
    // The opening alone pauses 320 units of 10 ms.
    assert.ok(Date.now() - started >= 3200, 'the pauses took their time');
    assert.equal(lines.filter((line) => line === 'press F5 taken').length, 4);
    await page.close();
  });
});

describe(`the fit in ${browserName}`, () => {
  // 1300 x 900 CSS pixels less the line under the picture: factors 2, 3, 4 and 6.
  for (const [ratio, factor] of [[1, 2], [1.5, 3], [2, 4], [3, 6]]) {
    test(`a device-pixel ratio of ${ratio}: a whole factor of ${factor}, exact on the screen`, async () => {
      const page = await open('?trace&pause-unit-ms=0', { ...desk, deviceScaleFactor: ratio });
      await checkAgainstLinux(page, [{ how: 'key', key: 3, at: mainMenu }], ['CategoryWaiting 3', 'color 0 - 4']);
      const fit = await page.evaluate(() => window.kuimaruPage.fit);
      assert.deepEqual({ factor: fit.factor, sharp: fit.sharp }, { factor, sharp: false });
      await page.close();
    });
  }

  test('?scale=1 at a device-pixel ratio of 2: the screen\'s own pixels, exact on the screen', async () => {
    const page = await open('?trace&pause-unit-ms=0&scale=1', { ...desk, deviceScaleFactor: 2 });
    await checkAgainstLinux(page, [{ how: 'click', key: 4, at: mainMenu }], ['CategoryWaiting 4', 'color 0 - 4']);
    assert.deepEqual(await page.evaluate(() => window.kuimaruPage.fit.factor), 1);
    await page.close();
  });

  test('an upright phone: as wide as the screen, sharp, whole and never blurred beyond a pixel', async () => {
    const page = await open('?trace&pause-unit-ms=0', phone);
    await waitForLine(page, 'state MainMenuWaiting');
    await pressBy(page, 'tap', 4);
    await waitForKeyWait(page, 'CategoryWaiting 4', 'color 0 - 4');
    const { box, fit, stage } = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const s = document.getElementById('stage').getBoundingClientRect();
      return { box: { x: r.left, y: r.top, width: r.width, height: r.height }, fit: window.kuimaruPage.fit,
               stage: { width: s.width, height: s.height } };
    });
    assert.equal(fit.sharp, true);
    assert.equal(fit.width, phone.width * phone.deviceScaleFactor, 'as wide as the screen');
    // Kept within the few device pixels that make the height a whole number of CSS pixels.
    assert.ok(Math.abs(fit.height - fit.width * height / width) <= phone.deviceScaleFactor, 'the proportions kept');
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= stage.width + 0.01 &&
              box.y + box.height <= stage.height + 0.01, 'nothing cut off');
    // Each device pixel's colour lies, channel by channel, between those of the screen pixels
    // that lie within one device pixel of it: an edge softens over one device pixel at most.
    const screen = await pageScreen(page);
    const shot = readPng(Buffer.from(await page.screenshot()));
    const near = (i, size, screenSize) => {
      const scale = size / screenSize, clamp = (v) => Math.max(0, Math.min(screenSize - 1, v));
      return [clamp(Math.floor((i - 1) / scale)), clamp(Math.floor((i + 2) / scale - 1e-9))];
    };
    let blurred = 0;
    for (let y = 0; y < fit.height; ++y) {
      const [y0, y1] = near(y, fit.height, height);
      for (let x = 0; x < fit.width; ++x) {
        const [x0, x1] = near(x, fit.width, width);
        const pixel = shot.pixels[(fit.top + y) * shot.width + fit.left + x];
        for (const shift of [16, 8, 0]) {
          let low = 255, high = 0;
          for (let sy = y0; sy <= y1; ++sy) {
            for (let sx = x0; sx <= x1; ++sx) {
              const value = (screen.pixels[sy * width + sx] >> shift) & 0xFF;
              low = Math.min(low, value);
              high = Math.max(high, value);
            }
          }
          const channel = (pixel >> shift) & 0xFF;
          if (channel < low || channel > high) { ++blurred; break; }
        }
      }
    }
    assert.equal(blurred, 0, 'device pixels blurred beyond their neighbours');
    await page.close();
  });

  test('fitted again when the window changes', async () => {
    const page = await open('?trace&pause-unit-ms=0');
    await waitForLine(page, 'state MainMenuWaiting');
    await page.setViewport({ width: 700, height: 500, deviceScaleFactor: 1 });
    await page.waitForFunction(() => window.kuimaruPage.fit.factor === 1 && !window.kuimaruPage.fit.sharp);
    await page.setViewport({ width: 700, height: 500, deviceScaleFactor: 2 });
    await page.waitForFunction(() => window.kuimaruPage.fit.factor === 2 && window.kuimaruPage.fit.ratio === 2);
    await page.close();
  });
});

describe(`what the page says in ${browserName}`, () => {
  test('the text mirror holds the text layer, row by row', async () => {
    const page = await open('?trace&pause-unit-ms=0');
    const mirror = () => page.evaluate(() => Array.from(document.querySelectorAll('#captions > div'), (row) => row.textContent));
    await waitForLine(page, 'state MainMenuWaiting');
    await waitForLine(page, 'wait 10', { from: await waitForState(page, 'MainMenuWaiting') });
    assert.deepEqual(await mirror(), textLayerFromTrace(await traceLines(page)));
    assert.ok((await mirror())[22].includes('【Ｆ１、Ｆ２，Ｆ４キ－のいずれかを押して下さい。】'));
    await pressBy(page, 'key', 1);
    await waitForKeyWait(page, 'CategoryWaiting 1', 'color 0 - 4');
    assert.deepEqual(await mirror(), textLayerFromTrace(await traceLines(page)));
    await pressBy(page, 'key', 4);
    await waitForLine(page, 'state Halted');
    await page.waitForFunction(() => window.kuimaruPage.ended);
    assert.deepEqual(await mirror(), textLayerFromTrace(await traceLines(page)));
    await page.close();
  });

  test('the title, the language, the description and the note under the picture', async () => {
    const page = await open('');
    const facts = await page.evaluate(() => ({
      title: document.title, lang: document.documentElement.lang,
      description: document.querySelector('meta[name=description]').content,
      note: document.getElementById('note').textContent, focused: document.activeElement.id,
    }));
    assert.match(facts.title, /杭丸体験版/);
    assert.equal(facts.lang, 'ja');
    assert.ok(facts.description.length > 20);
    assert.match(facts.note, /KAZEMIRO\.exe はデスクトップ版だけが起動します。/);
    assert.match(facts.note, /KAZEMIRO\.exe is started only by the desktop editions\./);
    assert.equal(facts.focused, 'screen', 'the canvas has the focus');
    await page.close();
  });
});

describe(`the page from the disk and offline in ${browserName}`, () => {
  test('the single page through file://', async () => {
    const page = await open('?trace&pause-unit-ms=0', desk, pathToFileURL(singlePage()).href);
    await checkAgainstLinux(page, [{ how: 'key', key: 3, at: mainMenu }], ['CategoryWaiting 3', 'color 0 - 4']);
    await page.close();
  });

  test('the site opens without its server once visited', async () => {
    const own = await serve(site());
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(desk);
    await page.goto(own.url + '?trace&pause-unit-ms=0');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
    await waitForLine(page, 'state MainMenuWaiting');
    await own.close();
    await page.reload();
    await checkAgainstLinux(page, [{ how: 'key', key: 2, at: mainMenu }], category2);
    await context.close();
  });
});

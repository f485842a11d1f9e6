// A headful chromium and firefox-esr on a private Xvfb server, pressed with real key events
// from xdotool: F1 and F5 reach the page, and the browser neither opens its help nor reloads
// the page. (Headless browsers never act on keys that a test synthesizes; only real events
// show what a browser does with them.)

import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { launch, serve, site, waitForKeyWait, waitForLine } from './support.mjs';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Xvfb chooses a free display itself and writes its number to the descriptor it is given.
async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((found, failed) => {
    let text = '';
    server.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) found(`:${text.trim()}`);
    });
    server.on('exit', (code) => failed(new Error(`Xvfb ended (${code})`)));
  });
  return { display, stop: () => server.kill() };
}

const xdotool = (display, ...args) =>
  execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' }).trim();

// The browser's window with the page. A browser started by a program is not made the active
// window: a click into the page (on the menu board, where no key cap is) gives it the focus, as
// a visitor's first click does.
function browserWindow(display, windowClass) {
  const windows = xdotool(display, 'search', '--onlyvisible', '--class', windowClass).split('\n');
  return windows[windows.length - 1];
}
function focusPage(display, window) {
  xdotool(display, 'windowactivate', '--sync', window);
  xdotool(display, 'mousemove', '--window', window, '300', '300', 'click', '1');
}

const browsers = [
  { name: 'chromium', windowClass: 'chromium' },
  { name: 'firefox-esr', windowClass: 'firefox' },
];

// A window manager, as every desktop has: it makes a window active on request.
let xvfb, windowManager, server;
before(async () => {
  xvfb = await startXvfb();
  windowManager = spawn('openbox', [], { stdio: 'ignore', env: { ...process.env, DISPLAY: xvfb.display } });
  await sleep(1000);
  server = await serve(site());
});
after(async () => {
  await server?.close();
  windowManager?.kill();
  xvfb?.stop();
});

for (const { name, windowClass } of browsers) {
  describe(`${name} with a display`, () => {
    test('F1 and F5 reach the page; the browser opens no help and does not reload', async () => {
      const browser = await launch(name, { headless: false, env: { ...process.env, DISPLAY: xvfb.display } });
      try {
        const page = (await browser.pages())[0] ?? await browser.newPage();
        await page.goto(server.url + '?trace&pause-unit-ms=0');
        await waitForLine(page, 'state MainMenuWaiting');
        // Survives only while the page is not loaded again.
        await page.evaluate(() => { window.kuimaruStillHere = true; });
        const tabs = (await browser.pages()).length;
        let opened = 0;
        browser.on('targetcreated', () => { ++opened; });

        const window = browserWindow(xvfb.display, windowClass);
        focusPage(xvfb.display, window);
        assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the page has the focus');
        xdotool(xvfb.display, 'key', 'F1');
        await waitForKeyWait(page, 'CategoryWaiting 1', 'color 0 - 4');
        xdotool(xvfb.display, 'key', 'F5');
        await waitForLine(page, 'press F5 taken');
        await waitForLine(page, 'state MainMenuWaiting', { from: (await page.evaluate(() => window.kuimaruPage.trace.split('\n'))).indexOf('press F5 taken') });
        await sleep(1000);

        const lines = await page.evaluate(() => window.kuimaruPage.trace.split('\n'));
        assert.ok(lines.includes('press F1 taken'), 'F1 reached the page');
        assert.ok(lines.includes('press F5 taken'), 'F5 reached the page');
        assert.equal(await page.evaluate(() => window.kuimaruStillHere === true), true, 'the page was not reloaded');
        assert.equal(opened, 0, 'the browser opened no tab or window (its help)');
        assert.equal((await browser.pages()).length, tabs);
      } finally {
        await browser.close();
      }
    });
  });
}

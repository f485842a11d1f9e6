// What the page tests share: the site served on the loopback address, Debian's browsers
// through puppeteer-core, the Linux build's runs to compare with, PNG pictures, and the text
// layer as the trace's prints make it.
//
// The environment names what is tested: KUIMARU_SITE (the site's folder), KUIMARU_SINGLE_PAGE
// (the single page), KUIMARU_LINUX_KUIMARU (the Linux build), KUIMARU_NODE_MODULES (where
// npm ci installed puppeteer-core).

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';

const environment = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`the web tests need ${name} in the environment`);
  return value;
};

export const site = () => environment('KUIMARU_SITE');
export const singlePage = () => environment('KUIMARU_SINGLE_PAGE');
const linux = () => environment('KUIMARU_LINUX_KUIMARU');

export const width = 640, height = 432;

const { default: puppeteer } = await import(
  path.join(environment('KUIMARU_NODE_MODULES'), 'puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
export { puppeteer };

// The browsers, each as Debian installs it: never one that a tool downloads.
export const browsers = {
  'chromium-headless-shell': { executablePath: '/usr/bin/chromium-headless-shell', browser: 'chrome', headless: 'shell' },
  chromium: { executablePath: '/usr/bin/chromium', browser: 'chrome', headless: true },
  'firefox-esr': { executablePath: '/usr/bin/firefox-esr', browser: 'firefox', headless: true },
};

// Chromium's sandbox cannot start as root (CI runs as root); elsewhere it stays on.
export function launch(name, { headless, env } = {}) {
  const chosen = browsers[name];
  if (!chosen) throw new Error(`no browser "${name}" (${Object.keys(browsers).join(', ')})`);
  const asRoot = process.getuid && process.getuid() === 0;
  const args = chosen.browser === 'chrome' && asRoot ? ['--no-sandbox'] : [];
  return puppeteer.launch({
    executablePath: chosen.executablePath,
    browser: chosen.browser,
    headless: headless ?? chosen.headless,
    args,
    env: env ?? process.env,
    // Firefox's own profile settings: no first-run pages, no updates, no telemetry.
    ...(chosen.browser === 'firefox' ? { extraPrefsFirefox: { 'browser.shell.checkDefaultBrowser': false } } : {}),
  });
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// A static server of `folder` on 127.0.0.1 at a port of the system's choice.
export async function serve(folder) {
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (file.endsWith('/')) file += 'index.html';
    const full = path.join(folder, path.normalize(file));
    fs.readFile(full, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'content-type': types[path.extname(full)] ?? 'application/octet-stream' });
      response.end(bytes);
    });
  });
  await new Promise((ready) => server.listen(0, '127.0.0.1', ready));
  const sockets = new Set();
  server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { for (const socket of sockets) socket.destroy(); server.close(done); }),
  };
}

// A folder of its own for a test, removed when the process ends.
const folders = [];
process.on('exit', () => { for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true }); });
export function temporaryFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kuimaru-web-'));
  folders.push(folder);
  return folder;
}

export { readPng };

// The Linux build's headless run of `script`: its trace and the shot the script ends with.
export function linuxRun(script) {
  const folder = temporaryFolder();
  const shot = path.join(folder, 'shot.png');
  const run = spawnSync(linux(), ['--headless', '--script', '-', '--trace', path.join(folder, 'trace')],
    { input: `${script}shot ${shot}\n`, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the Linux build failed (${run.status}): ${run.stderr}`);
  return { trace: fs.readFileSync(path.join(folder, 'trace'), 'utf8'), shot: readPng(fs.readFileSync(shot)) };
}

// The page's screen, the 640 x 432 pixels that the program draws, as 0xRRGGBB numbers.
export async function pageScreen(page) {
  const bytes = await page.evaluate(() => Array.from(window.kuimaruPage.screenPixels()));
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < pixels.length; ++i) pixels[i] = (bytes[4 * i] << 16) | (bytes[4 * i + 1] << 8) | bytes[4 * i + 2];
  return { width, height, pixels };
}

// How many pixels of two pictures of the same size differ.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.pixels.length; ++i) if (a.pixels[i] !== b.pixels[i]) ++count;
  return count;
}

// The trace's lines so far.
export const traceLines = (page) => page.evaluate(() => window.kuimaruPage.trace.split('\n').slice(0, -1));

// Waits until the trace, from the line `from` on, holds `line` (the state's line, or any
// line), and returns the index of that line.
export async function waitForLine(page, line, { from = 0, timeout = 60000 } = {}) {
  const handle = await page.waitForFunction((wanted, start) => {
    const lines = window.kuimaruPage.trace.split('\n');
    for (let i = start; i < lines.length - 1; ++i) if (lines[i] === wanted) return i + 1;
    return 0;
  }, { timeout, polling: 'raf' }, line, from);
  return (await handle.jsonValue()) - 1;
}

// Waits until the flow is in `state` (its last state line is that one), and returns the
// index of its state line, or `from` when that is later.
export async function waitForState(page, state, from = 0, { timeout = 60000 } = {}) {
  const handle = await page.waitForFunction((wanted) => {
    const lines = window.kuimaruPage.trace.split('\n');
    for (let i = lines.length - 1; i >= 0; --i) if (lines[i].startsWith('state ')) return lines[i] === wanted ? i + 1 : 0;
    return 0;
  }, { timeout, polling: 'raf' }, `state ${state}`);
  return Math.max((await handle.jsonValue()) - 1, from);
}

// The flow waits for a key at a state's end: `state` entered, then `after` a step.
export async function waitForKeyWait(page, state, after) {
  const entered = await waitForLine(page, `state ${state}`);
  const at = after ? await waitForLine(page, after, { from: entered }) : entered;
  await page.waitForFunction(() => window.kuimaruPage.waiting, { polling: 'raf' });
  return at;
}

// The Linux script that puts every press where the page's trace has it: before each press,
// `after` the step just before it as often as that step's line came since the last press.
// The trace's events (states, presses) are not steps; the caller says where the run ends.
export function scriptFromTrace(lines) {
  let script = '', since = 0;
  lines.forEach((line, index) => {
    const press = /^press (F[1-5]) (taken|dropped)$/.exec(line);
    if (!press) return;
    const steps = lines.slice(since, index).filter((l) => !/^(state |press )/.test(l));
    if (steps.length > 0) {
      const last = steps[steps.length - 1];
      const times = steps.filter((l) => l === last).length;
      script += `after "${last}"\n`.repeat(times);
    }
    script += `press ${press[1]}\n`;
    since = index;
  });
  return script;
}

// The text layer as the trace's prints and clears make it, row by row as the page's mirror
// gives it: one character a cell, a double-byte character once for its two cells.
export function textLayerFromTrace(lines) {
  const blank = () => ({ character: ' ', part: 'single' });
  const rows = Array.from({ length: 24 }, () => Array.from({ length: 80 }, blank));
  const columnsOf = (c) => (c.codePointAt(0) < 0x80 || (c.codePointAt(0) >= 0xFF61 && c.codePointAt(0) <= 0xFF9F) ? 1 : 2);
  for (const line of lines) {
    if (line === 'cls 0') rows.forEach((_, r) => { rows[r] = Array.from({ length: 80 }, blank); });
    const print = /^print (\d+) (\d+) \S+ \S+ "(.*)"$/.exec(line);
    if (!print) continue;
    let column = Number(print[1]);
    const cells = rows[Number(print[2])];
    const release = (at) => {
      if (cells[at].part === 'lead') cells[at + 1] = blank();
      if (cells[at].part === 'trail') cells[at - 1] = blank();
    };
    for (const character of print[3]) {
      const columns = columnsOf(character);
      if (column + columns > 80) break;
      for (let at = column; at < column + columns; ++at) release(at);
      if (columns === 1) cells[column] = { character, part: 'single' };
      else {
        cells[column] = { character, part: 'lead' };
        cells[column + 1] = { character, part: 'trail' };
      }
      column += columns;
    }
  }
  return rows.map((cells) => cells.filter((cell) => cell.part !== 'trail').map((cell) => cell.character).join(''));
}

// The centre of key cap `key` (1 to 5) on the screen, in the page's coordinates.
export async function capPoint(page, key) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const x = 14 + 88 * (key - 1) + 40, y = 420;
  return { x: box.left + (x + 0.5) * box.width / width, y: box.top + (y + 0.5) * box.height / height };
}

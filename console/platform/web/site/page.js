// The page around kuimaru (put before emscripten's code in kuimaru.js): it drives the flow
// with timers, puts the screen into the canvas, fits the canvas to the window, turns F1 to F5
// and taps on the key caps into presses, and mirrors the text rows for screen readers.
//
// URL parameters: scale=N (a whole factor of device pixels, 1 to 16, instead of the fitting
// one), pause-unit-ms=N (0 to 60000, default 10), trace (the trace in kuimaruPage.trace).

/* global Module */
Module.kuimaruPage = (function () {
  'use strict';

  const width = 640, height = 432, rows = 24;
  const parameters = new URLSearchParams(location.search);
  const whole = (name, low, high) => {
    const value = Number(parameters.get(name));
    return parameters.get(name) !== null && value >= low && value <= high ? value : null;
  };
  const pauseUnitMs = whole('pause-unit-ms', 0, 60000) ?? 10;
  const forcedScale = Math.round(whole('scale', 1, 16) ?? 0);
  const traced = parameters.has('trace');

  // What kuimaru_page_step returns besides a delay.
  const waitsForKey = -1, ended = -2;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  // The screen itself, 640 x 432, put there by the program when asked (screenPixels).
  const screen = document.createElement('canvas');
  screen.width = width;
  screen.height = height;
  const screenContext = screen.getContext('2d');

  const captions = document.getElementById('captions');
  const rowElements = [];
  for (let row = 0; row < rows; ++row) {
    rowElements.push(captions.appendChild(document.createElement('div')));
  }

  const page = {
    // The screen's own pixels, 640 x 432, RGBA.
    screenPixels() {
      Module._kuimaru_page_put_screen();
      return screenContext.getImageData(0, 0, width, height).data;
    },
    trace: '',
    errors: '',
    waiting: false,  // the flow waits for a key
    ended: false,
    fit: null,  // how the screen lies in the stage, in device pixels: factor, sharp, left, top, ...
    firstPictureMs: null,  // when the first picture reached the canvas
    putPixels(buffer, pointer, x, y, w, h) {
      screenContext.putImageData(new ImageData(new Uint8ClampedArray(buffer, pointer, w * h * 4), w, h), x, y);
    },
    putDevicePixels(buffer, pointer, x, y, w, h) {
      page.firstPictureMs ??= performance.now();
      context.putImageData(new ImageData(new Uint8ClampedArray(buffer, pointer, w * h * 4), w, h), x, y);
    },
    textRow(row, text) { rowElements[row].textContent = text; },
    traceLines(lines) { page.trace += lines; },
  };

  // At the largest whole factor of device pixels that fits, sharp pixels exactly; unless that
  // leaves more than a fifth of both the width and the height unused: then as large as fits,
  // sharply as the desktop's filling fullscreen does (widened by the next whole factor and
  // scaled down from it bilinearly, so that an edge softens over one device pixel at most).
  // Either way the canvas lies on whole device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const areaWidth = Math.round(stage.clientWidth * ratio);
    const areaHeight = Math.round(stage.clientHeight * ratio);
    const fitting = Math.floor(Math.min(areaWidth / width, areaHeight / height));
    const wasteful = areaWidth - fitting * width > areaWidth / 5 &&
                     areaHeight - fitting * height > areaHeight / 5;
    const sharp = !forcedScale && (fitting < 1 || wasteful);
    // Sizes and offsets in CSS pixels are steps of `grain`, the fewest that make whole device
    // pixels, so that the browser puts the canvas's pixels on the device's as they are.
    const grain = [1, 2, 3, 4, 5, 8, 10, 16, 20].find((n) => Math.abs(n * ratio - Math.round(n * ratio)) < 1e-6) ?? 1;
    const devicePixelsOf = (size) => Math.round(Math.floor(size / ratio / grain) * grain * ratio);
    let shownWidth, shownHeight, factor = null;
    if (sharp) {
      const scale = Math.min(areaWidth / width, areaHeight / height);
      shownWidth = devicePixelsOf(Math.min(areaWidth, Math.round(width * scale)));
      shownHeight = devicePixelsOf(Math.min(areaHeight, Math.round(height * scale)));
    } else {
      factor = forcedScale || fitting;
      shownWidth = width * factor;
      shownHeight = height * factor;
    }
    // At a whole factor the canvas holds the screen's own pixels and the browser widens them,
    // pixelated, exactly; fitted sharply it holds the device pixels, which the program draws
    // as the desktop's window draws its own. The program puts them there (putDevicePixels).
    const canvasWidth = sharp ? shownWidth : width, canvasHeight = sharp ? shownHeight : height;
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    canvas.style.imageRendering = sharp ? 'auto' : 'pixelated';
    if (started) Module._kuimaru_page_fit_sharply(sharp ? canvasWidth : 0, sharp ? canvasHeight : 0);
    const place = (area, shown) => Math.max(0, Math.floor((area - shown) / 2 / ratio / grain) * grain);
    const left = place(areaWidth, shownWidth), top = place(areaHeight, shownHeight);
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    page.fit = { factor, sharp, left: Math.round(left * ratio), top: Math.round(top * ratio),
                 width: shownWidth, height: shownHeight, ratio };
  }

  // The stage's size in device pixels changes with the window, the zoom and the screen's
  // device-pixel ratio; where a browser cannot observe device pixels, the ratio is watched.
  function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }
  function watchStage() {
    try {
      new ResizeObserver(fit).observe(stage, { box: 'device-pixel-content-box' });
    } catch {
      window.addEventListener('resize', fit);
      watchRatio();
    }
  }

  let timer = 0, frame = 0;
  function schedule(next) {
    clearTimeout(timer);
    cancelAnimationFrame(frame);
    timer = frame = 0;
    page.waiting = next === waitsForKey;
    if (next === ended) {
      page.ended = true;
    } else if (next !== waitsForKey) {
      // A pause that is over already still lets the page show the picture once.
      if (next <= 0) frame = requestAnimationFrame(step);
      else timer = setTimeout(step, next);
    }
  }
  function step() {
    // Some browsers tell no one when they emulate another device-pixel ratio.
    if (window.devicePixelRatio !== page.fit.ratio) fit();
    schedule(Module._kuimaru_page_step());
  }
  let started = false;
  function press(key) {
    if (started && Module._kuimaru_page_press(key)) step();
  }

  const functionKeys = { F1: 1, F2: 2, F3: 3, F4: 4, F5: 5 };
  // As on the desktop, a function key with Alt or Ctrl held is not a press, and the browser
  // keeps its own use of it; the key's repeats are not presses either.
  function onKey(event) {
    const key = functionKeys[event.key];
    if (!key || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    if (event.type === 'keydown' && !event.repeat) press(key);
  }
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);

  // Mouse, pen and touch alike: a press of the key whose cap the picture shows there.
  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    canvas.focus();
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * width / box.width);
    const y = Math.floor((event.clientY - box.top) * height / box.height);
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const key = started ? Module._kuimaru_page_key_at(x, y) : 0;
    if (key) press(key);
  });

  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().then(() => canvas.focus(), () => {});
  });
  // Once the program's download has begun (below, in emscripten's part): the page's first
  // layout, which the fit waits for, then goes on beside it.
  queueMicrotask(() => {
    watchStage();
    fit();
    canvas.focus();
  });

  // The program compiled while the page was read (index.html begins it), where it was.
  if (window.kuimaruProgram) {
    Module.instantiateWasm = (imports, receive) => {
      window.kuimaruProgram
        .then((program) => WebAssembly.instantiate(program, imports).then((instance) => receive(instance, program)))
        .catch((error) => Module.printErr(`kuimaru: the program cannot start: ${error}`));
      return {};
    };
  }
  Module.printErr = (line) => { page.errors += line + '\n'; console.error(line); };
  Module.onRuntimeInitialized = () => {
    Module._kuimaru_page_start(pauseUnitMs, traced ? 1 : 0);
    started = true;
    fit();
    step();
  };

  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
  window.kuimaruPage = page;
  return page;
})();

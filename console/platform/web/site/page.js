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
  // The canvas's pixels where the program keeps them, as an image: made again when they move
  // or the program's memory grows.
  let canvasImage = null;
  // The screen's own pixels as the program last handed them over.
  let screenPixels = null;

  const captions = document.getElementById('captions');
  const rowElements = [];
  for (let row = 0; row < rows; ++row) {
    rowElements.push(captions.appendChild(document.createElement('div')));
  }

  const page = {
    // The screen's own pixels, 640 x 432, RGBA.
    screenPixels() {
      Module._kuimaru_page_put_screen();
      return screenPixels;
    },
    putScreen(buffer, pointer, w, h) { screenPixels = new Uint8ClampedArray(buffer, pointer, w * h * 4).slice(); },
    trace: '',
    errors: '',
    waiting: false,  // the flow waits for a key
    ended: false,
    fit: null,  // how the screen lies in the stage, in device pixels: factor, sharp, left, top, ...
    firstPictureMs: null,  // when the first picture reached the canvas
    // Puts the rectangle (x, y, w, h) of the canvas's pixels, which lie row by row at
    // `pointer`, into the canvas: only that rectangle is read.
    putCanvas(buffer, pointer, canvasWidth, canvasHeight, x, y, w, h) {
      if (!canvasImage || canvasImage.data.buffer !== buffer || canvasImage.data.byteOffset !== pointer ||
          canvasImage.width !== canvasWidth || canvasImage.height !== canvasHeight) {
        canvasImage = new ImageData(new Uint8ClampedArray(buffer, pointer, canvasWidth * canvasHeight * 4),
                                    canvasWidth, canvasHeight);
      }
      context.putImageData(canvasImage, 0, 0, x, y, w, h);
      page.firstPictureMs ??= performance.now();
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
    // as the desktop's window draws its own. The program puts them there (putCanvas).
    const canvasWidth = sharp ? shownWidth : width, canvasHeight = sharp ? shownHeight : height;
    if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
      canvas.width = canvasWidth;
      canvas.height = canvasHeight;
    }
    canvas.style.imageRendering = sharp ? 'auto' : 'pixelated';
    const place = (area, shown) => Math.max(0, Math.floor((area - shown) / 2 / ratio / grain) * grain);
    const left = place(areaWidth, shownWidth), top = place(areaHeight, shownHeight);
    canvas.style.width = shownWidth / ratio + 'px';
    canvas.style.height = shownHeight / ratio + 'px';
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    page.fit = { factor, sharp, left: Math.round(left * ratio), top: Math.round(top * ratio),
                 width: shownWidth, height: shownHeight, ratio };
    drawAsFitted();
  }

  // The program draws the whole canvas again when it was made anew: for the screen's own
  // pixels (0 x 0) or a sharp fit's device pixels of another size. A new size clears it.
  let drawnWidth = 0, drawnHeight = 0;
  function drawAsFitted() {
    const sharp = page.fit !== null && page.fit.sharp;
    const w = sharp ? canvas.width : 0, h = sharp ? canvas.height : 0;
    if (!started || (w === drawnWidth && h === drawnHeight)) return;
    drawnWidth = w;
    drawnHeight = h;
    Module._kuimaru_page_fit_sharply(w, h);
  }

  // The stage's size in device pixels changes with the window, the zoom and the screen's
  // device-pixel ratio; where a browser cannot observe device pixels, the ratio is watched.
  function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    query.addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  }
  // Either way the first fit comes with the page's first layout, which nothing here asks for
  // sooner: the program's first picture goes into the canvas without waiting for it.
  function watchStage() {
    try {
      new ResizeObserver(fit).observe(stage, { box: 'device-pixel-content-box' });
    } catch {
      window.addEventListener('resize', fit);
      watchRatio();
      requestAnimationFrame(fit);
    }
  }

  let timer = 0, frame = 0;
  function schedule(next) {
    if (timer) clearTimeout(timer);
    if (frame) cancelAnimationFrame(frame);
    timer = frame = 0;
    page.waiting = next === waitsForKey;
    if (next === ended) {
      page.ended = true;
    } else if (next !== waitsForKey) {
      // A pause that is over already still lets the page show the picture once.
      if (next <= 0) frame = requestAnimationFrame(onFrame);
      else timer = setTimeout(onTimer, next);
    }
  }
  function step() {
    // Some browsers tell no one when they emulate another device-pixel ratio.
    if (page.fit && window.devicePixelRatio !== page.fit.ratio) fit();
    schedule(Module._kuimaru_page_step());
  }
  // A timer or frame that has come is no longer pending: only a press's step cancels one.
  function onTimer() {
    timer = 0;
    step();
  }
  function onFrame() {
    frame = 0;
    step();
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
  watchStage();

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
    drawAsFitted();
    step();
    // The canvas has the focus (autofocus); where a browser did not give it, it gets it now,
    // after the first picture, which the layout that focus needs would otherwise delay. The
    // service worker too comes only now, so that its files do not compete with the program's.
    if (document.activeElement !== canvas) canvas.focus();
    // The note under the picture follows in the frame after the one that shows the picture.
    requestAnimationFrame(() => setTimeout(() => document.getElementById('note').classList.remove('waiting')));
    if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
      navigator.serviceWorker.register('service-worker.js').catch(() => {});
    }
  };
  window.kuimaruPage = page;
  return page;
})();

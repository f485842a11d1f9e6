// png-pixels.mjs A.png B.png: whether two PNGs hold the same pixels, whatever their deflate
// made of them (the web build's encoder is not the desktop's). Exits 0 when they do, 1 naming
// the first difference, 2 when a file is no PNG this reads (8-bit RGB or RGBA, or a palette of
// 1 to 8 bits, not interlaced).
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

function fail(code, message) {
  console.error(`png-pixels: ${message}`);
  process.exit(code);
}

// The image as one 0xRRGGBBAA number a pixel.
function pixels(file) {
  const bytes = readFileSync(file);
  if (bytes.toString('latin1', 1, 4) !== 'PNG') fail(2, `${file} is no PNG`);
  let width = 0, height = 0, depth = 0, type = 0, palette = null, alphas = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      [width, height, depth, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9]];
      if (body[12] !== 0) fail(2, `${file} is interlaced`);
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'tRNS') {
      alphas = body;
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[type];
  if (!channels || (type !== 3 && depth !== 8)) fail(2, `${file}: colour type ${type}, depth ${depth}`);
  const raw = inflateSync(Buffer.concat(data));
  const bits = depth * channels, stride = Math.ceil((width * bits) / 8), step = Math.max(1, bits / 8);
  const out = new Uint32Array(width * height);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= step ? row[i - step] : 0, up = previous[i], corner = i >= step ? previous[i - step] : 0;
      const paeth = () => {
        const p = left + up - corner, a = Math.abs(p - left), b = Math.abs(p - up), c = Math.abs(p - corner);
        return a <= b && a <= c ? left : b <= c ? up : corner;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      row[i] = (row[i] + predicted) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      let rgba;
      if (type === 3) {
        const index = (row[(x * depth) >> 3] >> (8 - depth - ((x * depth) & 7))) & ((1 << depth) - 1);
        const alpha = alphas && index < alphas.length ? alphas[index] : 255;
        rgba = ((palette[3 * index] << 24) | (palette[3 * index + 1] << 16) | (palette[3 * index + 2] << 8) | alpha) >>> 0;
      } else {
        const p = x * channels;
        rgba = ((row[p] << 24) | (row[p + 1] << 16) | (row[p + 2] << 8) | (channels === 4 ? row[p + 3] : 255)) >>> 0;
      }
      out[y * width + x] = rgba;
    }
    previous = row;
  }
  return { width, height, out };
}

const [first, second] = process.argv.slice(2);
if (!second) fail(2, 'usage: png-pixels.mjs A.png B.png');
const a = pixels(first), b = pixels(second);
if (a.width !== b.width || a.height !== b.height)
  fail(1, `${first} is ${a.width} x ${a.height}, ${second} ${b.width} x ${b.height}`);
const at = a.out.findIndex((pixel, i) => pixel !== b.out[i]);
if (at >= 0) fail(1, `pixel (${at % a.width}, ${Math.floor(at / a.width)}) differs`);

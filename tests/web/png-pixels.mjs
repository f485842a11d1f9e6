// png-pixels.mjs A.png B.png: whether two PNGs hold the same pixels, whatever their deflate
// made of them (the web build's encoder is not the desktop's). Exits 0 when they do, 1 naming
// the first difference, 2 when a file cannot be read as a PNG.
import { readFileSync } from 'node:fs';
import { readPng } from './png.mjs';

const [first, second] = process.argv.slice(2);
const read = (file) => {
  try {
    return readPng(readFileSync(file));
  } catch (error) {
    console.error(`png-pixels: ${file}: ${error.message}`);
    process.exit(2);
  }
};
if (!second) {
  console.error('usage: png-pixels.mjs A.png B.png');
  process.exit(2);
}
const a = read(first), b = read(second);
if (a.width !== b.width || a.height !== b.height) {
  console.error(`png-pixels: ${first} is ${a.width} x ${a.height}, ${second} ${b.width} x ${b.height}`);
  process.exit(1);
}
const at = a.pixels.findIndex((pixel, i) => pixel !== b.pixels[i]);
if (at >= 0) {
  console.error(`png-pixels: pixel (${at % a.width}, ${Math.floor(at / a.width)}) differs`);
  process.exit(1);
}

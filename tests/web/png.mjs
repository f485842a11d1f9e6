// The PNGs the tests read: the program's shots and frames (8-bit RGB from one encoder, a
// palette of 1 to 8 bits from another) and the browsers' screenshots (8-bit RGB or RGBA), none
// interlaced. The opacity of a pixel is not kept: every picture compared is opaque.
import zlib from 'node:zlib';

// The PNG `bytes` as { width, height, pixels }: one 0xRRGGBB number a pixel.
export function readPng(bytes) {
  let header = null, palette = null;
  const data = [];
  for (let offset = 8; offset < bytes.length;) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') header = body;
    else if (type === 'PLTE') palette = body;
    else if (type === 'IDAT') data.push(body);
    offset += 12 + length;
  }
  if (!header) throw new Error('not a PNG');
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const depth = header[8], colour = header[9], interlace = header[12];
  const channels = { 2: 3, 3: 1, 6: 4 }[colour];
  if (!channels || interlace !== 0 || (colour === 3 ? !palette || depth > 8 : depth !== 8)) {
    throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  }
  const bits = depth * channels, stride = Math.ceil((width * bits) / 8);
  const step = Math.max(1, bits >> 3);  // the bytes from a pixel to the one on its left
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = new Uint32Array(width * height);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const left = x >= step ? row[x - step] : 0, up = previous[x];
      const corner = x >= step ? previous[x - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = (row[x] + predicted) & 0xFF;
    }
    for (let x = 0; x < width; ++x) {
      let red, green, blue;
      if (colour === 3) {
        const index = (row[(x * depth) >> 3] >> (8 - depth - ((x * depth) & 7))) & ((1 << depth) - 1);
        [red, green, blue] = [palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]];
      } else {
        [red, green, blue] = [row[x * channels], row[x * channels + 1], row[x * channels + 2]];
      }
      pixels[y * width + x] = (red << 16) | (green << 8) | blue;
    }
    previous = row;
  }
  return { width, height, pixels };
}

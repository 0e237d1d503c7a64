#!/usr/bin/env node
'use strict';
// Writes a zip archive of a folder that depends on the folder's contents alone: its entries in
// byte order of their paths, each with the time of SOURCE_DATE_EPOCH (in UTC), mode 755 for
// folders and programs and 644 for other files, no owner and no other extra field.
//   node tools/write-zip.js ARCHIVE.zip ROOT NAME     archives ROOT/NAME as NAME/...
// Files are deflated with zlib; those that do not shrink are stored.

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const kCrcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// The MS-DOS date and time of `seconds` since 1970 in UTC, within the years the format holds.
function dosTime(seconds) {
  const t = new Date(Math.min(Math.max(seconds, 315532800), 4354819198) * 1000);
  return {
    time: (t.getUTCHours() << 11) | (t.getUTCMinutes() << 5) | (t.getUTCSeconds() >> 1),
    date: ((t.getUTCFullYear() - 1980) << 9) | ((t.getUTCMonth() + 1) << 5) | t.getUTCDate(),
  };
}

// Every folder and file below ROOT/NAME as {name, file, folder}, in byte order of their names.
function entriesOf(root, name) {
  const entries = [];
  const walk = (relative) => {
    const file = path.join(root, relative);
    const stat = fs.lstatSync(file);
    if (stat.isDirectory()) {
      entries.push({name: `${relative}/`, file, folder: true, mode: 0o755});
      for (const child of fs.readdirSync(file)) walk(`${relative}/${child}`);
    } else if (stat.isFile()) {
      entries.push({name: relative, file, folder: false, mode: stat.mode & 0o111 ? 0o755 : 0o644});
    } else {
      throw new Error(`write-zip: ${file} is neither a file nor a folder`);
    }
  };
  walk(name);
  return entries.sort((a, b) => Buffer.compare(Buffer.from(a.name), Buffer.from(b.name)));
}

// The local header and data of one entry, and its central directory record at `offset`.
function entryRecords(entry, when, offset) {
  const data = entry.folder ? Buffer.alloc(0) : fs.readFileSync(entry.file);
  const deflated = zlib.deflateRawSync(data, {level: 9});
  const method = deflated.length < data.length ? 8 : 0;
  const body = method === 8 ? deflated : data;
  const name = Buffer.from(entry.name);
  const crc = crc32(data);
  // The fields that the local header (from byte 6) and the central record (from byte 8) share.
  const common = (header, at) => {
    header.writeUInt16LE(0x0800, at);  // flags: names in UTF-8
    header.writeUInt16LE(method, at + 2);
    header.writeUInt16LE(when.time, at + 4);
    header.writeUInt16LE(when.date, at + 6);
    header.writeUInt32LE(crc, at + 8);
    header.writeUInt32LE(body.length, at + 12);
    header.writeUInt32LE(data.length, at + 16);
    header.writeUInt16LE(name.length, at + 20);
  };
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034B50, 0);
  local.writeUInt16LE(20, 4);  // version needed: 2.0
  common(local, 6);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014B50, 0);
  central.writeUInt16LE((3 << 8) | 20, 4);  // made by: Unix, 2.0
  central.writeUInt16LE(20, 6);
  common(central, 8);
  central.writeUInt32LE(((entry.folder ? 0o040000 : 0o100000) | entry.mode) * 0x10000 +
    (entry.folder ? 0x10 : 0), 38);
  central.writeUInt32LE(offset, 42);
  return {local: Buffer.concat([local, name, body]), central: Buffer.concat([central, name])};
}

function writeZip(archive, root, name, seconds) {
  const when = dosTime(seconds);
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const entry of entriesOf(root, name)) {
    const records = entryRecords(entry, when, offset);
    locals.push(records.local);
    centrals.push(records.central);
    offset += records.local.length;
  }
  const directory = Buffer.concat(centrals);
  if (centrals.length > 0xFFFF || offset + directory.length > 0xFFFFFFFF) {
    throw new Error(`write-zip: ${root}/${name} is too large for a zip without its 64-bit fields`);
  }
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054B50, 0);
  end.writeUInt16LE(centrals.length, 8);
  end.writeUInt16LE(centrals.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  fs.writeFileSync(archive, Buffer.concat([...locals, directory, end]));
}

if (require.main === module) {
  const [archive, root, name] = process.argv.slice(2);
  const seconds = Number(process.env.SOURCE_DATE_EPOCH);
  if (!archive || !root || !name || !Number.isInteger(seconds)) {
    console.error('usage: SOURCE_DATE_EPOCH=SECONDS node tools/write-zip.js ARCHIVE.zip ROOT NAME');
    process.exit(2);
  }
  writeZip(archive, root, name, seconds);
}

module.exports = {writeZip, crc32};

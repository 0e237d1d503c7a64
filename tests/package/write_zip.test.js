'use strict';
// The zip of the Windows download (tools/write-zip.js): its bytes depend on the folder's contents
// alone, and a standard reader (CMake's, libarchive) unpacks exactly those contents.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, test} = require('node:test');

const {writeZip} = require('../../tools/write-zip.js');

const kEpoch = 1765846800;  // 2025-12-16T01:00:00Z
// Contents worth checking: text, bytes that deflate cannot shrink, an empty file, a program, a
// folder below, a name outside ASCII.
const kFiles = {
  'README.md': 'read me\n'.repeat(200),
  'random.bin': Buffer.from(Array.from({length: 4096}, (_, i) => (i * 7919 + (i >> 3)) % 251)),
  'empty': '',
  'licenses/curl.txt': 'curl licence\n',
  'licenses/zlib – copy.txt': 'zlib licence\n',
};

let dir = null;
before(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-zip-'));
});
after(() => fs.rmSync(dir, {recursive: true, force: true}));

// Lays out kFiles under dir/ROOT/pkg with file times and modes that differ by `variant`, and a
// program file issue-report.exe; returns ROOT.
function layOut(root, variant) {
  const top = path.join(dir, root, 'pkg');
  const names = Object.keys(kFiles);
  if (variant) names.reverse();  // a different order of creation
  for (const name of names) {
    fs.mkdirSync(path.dirname(path.join(top, name)), {recursive: true});
    fs.writeFileSync(path.join(top, name), kFiles[name]);
    fs.chmodSync(path.join(top, name), variant ? 0o664 : 0o600);
    fs.utimesSync(path.join(top, name), 1000 + variant, 2000 + variant);
  }
  fs.writeFileSync(path.join(top, 'issue-report.exe'), 'MZ');
  fs.chmodSync(path.join(top, 'issue-report.exe'), variant ? 0o775 : 0o700);
  return path.join(dir, root);
}

test('two folders of the same contents give the same bytes, which unpack to those contents', () => {
  const first = path.join(dir, 'first.zip');
  const second = path.join(dir, 'second.zip');
  writeZip(first, layOut('a', 0), 'pkg', kEpoch);
  writeZip(second, layOut('bb', 1), 'pkg', kEpoch);
  assert.ok(fs.readFileSync(first).equals(fs.readFileSync(second)), 'the archives differ');

  const unpacked = path.join(dir, 'unpacked');
  fs.mkdirSync(unpacked);
  childProcess.execFileSync('cmake', ['-E', 'tar', 'xf', first], {cwd: unpacked});
  for (const [name, contents] of Object.entries(kFiles)) {
    assert.ok(fs.readFileSync(path.join(unpacked, 'pkg', name)).equals(Buffer.from(contents)),
        name);
  }
  const program = fs.statSync(path.join(unpacked, 'pkg', 'issue-report.exe'));
  assert.equal(program.mode & 0o777, 0o755);
  assert.equal(program.mtimeMs, kEpoch * 1000);
  assert.equal(fs.statSync(path.join(unpacked, 'pkg', 'README.md')).mode & 0o777, 0o644);
});

test('the entries are in byte order of their names, with the fixed time in UTC', () => {
  const archive = path.join(dir, 'order.zip');
  writeZip(archive, layOut('c', 0), 'pkg', kEpoch);
  const bytes = fs.readFileSync(archive);
  const names = [];
  for (let at = 0; bytes.readUInt32LE(at) === 0x04034B50;) {
    assert.equal(bytes.readUInt16LE(at + 10), 0x0800, 'time 01:00:00');
    assert.equal(bytes.readUInt16LE(at + 12), ((2025 - 1980) << 9) | (12 << 5) | 16, 'date');
    const nameLength = bytes.readUInt16LE(at + 26);
    names.push(bytes.subarray(at + 30, at + 30 + nameLength).toString('utf8'));
    at += 30 + nameLength + bytes.readUInt32LE(at + 18);
  }
  assert.deepEqual(names, [...names].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))));
  assert.deepEqual(names.filter((name) => !name.endsWith('/')),
      ['pkg/README.md', 'pkg/empty', 'pkg/issue-report.exe', 'pkg/licenses/curl.txt',
        'pkg/licenses/zlib – copy.txt', 'pkg/random.bin']);
});

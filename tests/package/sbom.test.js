'use strict';
// The bill of materials that tools/package writes beside each download (tools/sbom.js): an SPDX
// 2.3 JSON document in the shape the format requires, written from tools/stack.pins alone, and
// the same for the same inputs.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, test} = require('node:test');

const kRepoRoot = path.resolve(__dirname, '..', '..');
const kScript = path.join(kRepoRoot, 'tools', 'sbom.js');
const kPins = path.join(kRepoRoot, 'tools', 'stack.pins');
const kLicence = path.join(kRepoRoot, 'LICENSE');
const kEpoch = 1765846800;  // 2025-12-16T01:00:00Z

let dir = null;
let program = null;
before(() => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-sbom-'));
  program = path.join(dir, 'issue-report.exe');
  fs.writeFileSync(program, 'MZ not really a program');
});
after(() => fs.rmSync(dir, {recursive: true, force: true}));

function runSbom(pins, epoch = String(kEpoch), extra = []) {
  return childProcess.spawnSync(process.execPath, [kScript, `--pins=${pins}`,
    '--name=issue-report-0.1.0-windows-x86_64', '--program=issue-report', '--version=0.1.0',
    `--file=${program}`, '--commit=1de3ae2', ...extra],
  {env: {SOURCE_DATE_EPOCH: epoch}, encoding: 'utf8'});
}

// The pins as tools/stack.pins lists them, read here independently of the script.
function pinnedLibraries() {
  return fs.readFileSync(kPins, 'utf8').split('\n').map((line) => line.replace(/#.*/, '').trim())
      .filter((line) => line !== '').map((line) => line.split(/\s+/));
}

// Asserts that every field in `names` is present, a non-empty string, in `object`.
function assertStrings(object, names, where) {
  for (const name of names) {
    assert.equal(typeof object[name], 'string', `${where}: ${name}`);
    assert.notEqual(object[name], '', `${where}: ${name}`);
  }
}

test('the document has the fields that SPDX 2.3 requires, and its links hold', () => {
  const run = runSbom(kPins);
  assert.equal(run.status, 0, run.stderr);
  const doc = JSON.parse(run.stdout);
  assert.equal(doc.spdxVersion, 'SPDX-2.3');
  assert.equal(doc.dataLicense, 'CC0-1.0');
  assert.equal(doc.SPDXID, 'SPDXRef-DOCUMENT');
  assertStrings(doc, ['name', 'documentNamespace'], 'document');
  assert.match(doc.documentNamespace, /^https:\/\/[^#\s]+$/);
  assert.equal(doc.creationInfo.created, '2025-12-16T01:00:00Z');
  assert.ok(doc.creationInfo.creators.length > 0);
  for (const creator of doc.creationInfo.creators) {
    assert.match(creator, /^(Tool|Organization|Person): \S/);
  }

  const ids = new Set();
  for (const pkg of doc.packages) {
    assertStrings(pkg, ['SPDXID', 'name', 'versionInfo', 'downloadLocation', 'licenseConcluded',
      'licenseDeclared', 'copyrightText'], pkg.name);
    assert.match(pkg.SPDXID, /^SPDXRef-[A-Za-z0-9.-]+$/);
    assert.ok(!ids.has(pkg.SPDXID), `${pkg.SPDXID} twice`);
    ids.add(pkg.SPDXID);
  }
  for (const relation of doc.relationships) {
    assert.ok(relation.spdxElementId === 'SPDXRef-DOCUMENT' || ids.has(relation.spdxElementId));
    assert.ok(ids.has(relation.relatedSpdxElement), relation.relatedSpdxElement);
  }
  const described = doc.relationships.filter((r) => r.relationshipType === 'DESCRIBES');
  assert.deepEqual(described.map((r) => [r.spdxElementId, r.relatedSpdxElement]),
      [['SPDXRef-DOCUMENT', 'SPDXRef-Package-issue-report']]);
  const contained = doc.relationships.filter((r) => r.relationshipType === 'CONTAINS');
  assert.equal(contained.length, doc.packages.length - 1);
  assert.ok(contained.every((r) => r.spdxElementId === 'SPDXRef-Package-issue-report'));
});

test('the program and each pinned library, with its versions, licence and source', () => {
  const doc = JSON.parse(runSbom(kPins, String(kEpoch), [`--licence=${kLicence}`]).stdout);
  const [programPackage, ...libraries] = doc.packages;
  assert.equal(programPackage.versionInfo, '0.1.0');
  assert.equal(programPackage.licenseDeclared, 'MIT');
  assert.equal(programPackage.licenseConcluded, 'MIT');
  assert.equal(programPackage.copyrightText, 'Copyright (c) 2026 the issue-report authors');
  assert.deepEqual(programPackage.checksums, [{algorithm: 'SHA256', checksumValue:
    crypto.createHash('sha256').update(fs.readFileSync(program)).digest('hex')}]);

  const pins = pinnedLibraries();
  assert.deepEqual(libraries.map((p) => p.name), pins.map((pin) => pin[0]));
  for (const [component, source, debianVersion, upstreamVersion, licence] of pins) {
    const pkg = libraries.find((p) => p.name === component);
    assert.equal(pkg.versionInfo, upstreamVersion);
    assert.equal(pkg.licenseConcluded, licence);
    assert.equal(pkg.licenseDeclared, licence);
    const version = encodeURIComponent(debianVersion);
    assert.equal(pkg.downloadLocation, `https://snapshot.debian.org/package/${source}/${version}/`);
    assert.deepEqual(pkg.externalRefs.map((r) => r.referenceLocator),
        [`pkg:deb/debian/${source}@${version}?arch=source`]);
    assert.ok(pkg.sourceInfo.includes(`${source} ${debianVersion}`), pkg.sourceInfo);
  }
});

test('the runtime libraries, with the Debian packages they were linked from', () => {
  const runtime = path.join(dir, 'runtime');
  fs.writeFileSync(runtime, [
    'libstdc++ g++-mingw-w64-x86-64-posix 12.2.0-14+deb12u1+25.2+b1 amd64 gcc-mingw-w64 25.2 ' +
      'GPL-3.0-or-later WITH GCC-exception-3.1',
    'winpthreads mingw-w64-x86-64-dev 1:10.0.0-3 all mingw-w64 1:10.0.0-3 MIT AND BSD-3-Clause',
  ].join('\n') + '\n');
  const run = runSbom(kPins, String(kEpoch), [`--runtime=${runtime}`]);
  assert.equal(run.status, 0, run.stderr);
  const doc = JSON.parse(run.stdout);
  const pins = pinnedLibraries();
  assert.deepEqual(doc.packages.map((p) => p.name),
      ['issue-report', ...pins.map((pin) => pin[0]), 'libstdc++', 'winpthreads']);
  const [libstdcxx, winpthreads] = doc.packages.slice(-2);
  assert.equal(libstdcxx.SPDXID, 'SPDXRef-Package-libstdc--');
  assert.equal(libstdcxx.versionInfo, '12.2.0');
  assert.equal(libstdcxx.licenseDeclared, 'GPL-3.0-or-later WITH GCC-exception-3.1');
  assert.equal(libstdcxx.downloadLocation,
      'https://snapshot.debian.org/package/gcc-mingw-w64/25.2/');
  assert.ok(libstdcxx.sourceInfo.includes('g++-mingw-w64-x86-64-posix 12.2.0-14+deb12u1+25.2+b1'),
      libstdcxx.sourceInfo);
  assert.deepEqual(libstdcxx.externalRefs.map((r) => r.referenceLocator),
      ['pkg:deb/debian/g%2B%2B-mingw-w64-x86-64-posix@12.2.0-14%2Bdeb12u1%2B25.2%2Bb1?arch=amd64']);
  assert.equal(winpthreads.versionInfo, '10.0.0');
  assert.equal(winpthreads.licenseConcluded, 'MIT AND BSD-3-Clause');
  const contained = doc.relationships.filter((r) => r.relationshipType === 'CONTAINS');
  assert.equal(contained.length, doc.packages.length - 1);
});

test('the same inputs give the same bytes; another time or pin another namespace', () => {
  const first = runSbom(kPins).stdout;
  assert.equal(runSbom(kPins).stdout, first);
  const later = JSON.parse(runSbom(kPins, String(kEpoch + 60)).stdout);
  assert.equal(later.creationInfo.created, '2025-12-16T01:01:00Z');
  const moved = path.join(dir, 'moved.pins');
  fs.writeFileSync(moved, fs.readFileSync(kPins, 'utf8').replace(/^(curl curl \S+)/m, '$1+x'));
  assert.notEqual(JSON.parse(runSbom(moved).stdout).documentNamespace,
      JSON.parse(first).documentNamespace);
});

test('faulty inputs fail with a message that names them', () => {
  const cases = [
    {name: 'a line with a field missing', pins: 'curl curl 8.14.1-2 8.14.1\n',
      want: /bad\.pins:1: want 5 fields .*found 4/},
    {name: 'no library pinned', pins: '# nothing\n', want: /bad\.pins: no libraries pinned/},
  ];
  for (const c of cases) {
    const bad = path.join(dir, 'bad.pins');
    fs.writeFileSync(bad, c.pins);
    const run = runSbom(bad);
    assert.equal(run.status, 1, c.name);
    assert.match(run.stderr, c.want, c.name);
    assert.equal(run.stdout, '', c.name);
  }
  const shortRuntime = path.join(dir, 'short.runtime');
  fs.writeFileSync(shortRuntime,
      '# the compiler runtime\nlibgcc libgcc-12-dev 12.2.0-14 amd64 gcc-12\n');
  const runtimeRun = runSbom(kPins, String(kEpoch), [`--runtime=${shortRuntime}`]);
  assert.equal(runtimeRun.status, 1);
  assert.match(runtimeRun.stderr, /short\.runtime:2: want 7 fields or more .*found 5/);
  const otherLicence = path.join(dir, 'COPYING');
  fs.writeFileSync(otherLicence, 'Some Licence\n\nCopyright (c) somebody\n');
  const licenceRun = runSbom(kPins, String(kEpoch), [`--licence=${otherLicence}`]);
  assert.equal(licenceRun.status, 1);
  assert.match(licenceRun.stderr, /COPYING: not a licence text known here \(title "Some Licence"\)/);
  const noTime = runSbom(kPins, '');
  assert.equal(noTime.status, 1);
  assert.match(noTime.stderr, /SOURCE_DATE_EPOCH/);
});

'use strict';
// What is Windows' own in issue-report.exe, under wine: the fatal line, the command line's words,
// text on a console, root certificates in folders whose names the ANSI code page cannot hold, and
// the trust in a server's certificate that Windows' chain engine decides from the system's
// stores, where the stand-in's CAs are trusted in the private wine prefix alone (never in the
// machine's own stores). The end-to-end suite checks the rest.
//
// Run by ctest in the windows build, which sets ISSUE_REPORT_EXE, ISSUE_REPORT_TRUST_ROOT (the
// helper that adds a certificate to a store), ISSUE_REPORT_WINE_EXEC (tools/wine-exec) and
// ISSUE_REPORT_WINEPREFIX.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, beforeEach, describe, test} = require('node:test');

const {kPrefix, kOneIssueAnswer, kOneIssueReport} = require('../e2e/harness.js');
const standinModule = require('../standin/standin.js');

const kExe = process.env.ISSUE_REPORT_EXE;
const kTrustRoot = process.env.ISSUE_REPORT_TRUST_ROOT;
const kWineExec = process.env.ISSUE_REPORT_WINE_EXEC;
const kWinePrefix = process.env.ISSUE_REPORT_WINEPREFIX;
const kRunTimeoutMs = 60000;  // a safety bound against a hung run, not a measure
// Nothing listens on the discard port here: a request sent through it fails at once, offline.
const kDeadProxy = 'http://127.0.0.1:9';
// Wine takes the ANSI code page from the locale: C.UTF-8, which every Debian machine has, gives
// code page 1252 (which holds é but not Ω).
const kLocale = 'C.UTF-8';

// The environment of a run: this one's (wine needs it) without any proxy or root certificate
// setting, plus `extra`.
function environment(extra) {
  const env = {...process.env};
  for (const name of ['HTTPS_PROXY', 'https_proxy', 'HTTP_PROXY', 'http_proxy', 'NO_PROXY',
    'no_proxy', 'REQUEST_METHOD', 'SSL_CERT_FILE', 'SSL_CERT_DIR']) {
    delete env[name];
  }
  return {...env, ...extra};
}

// Runs a Windows program under wine; resolves to {stdout (Buffer), stderr (latin1), status}.
function runWindows(program, args, extraEnv = {}) {
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(kWineExec, [kWinePrefix, program, ...args],
        {env: environment(extraEnv), stdio: ['ignore', 'pipe', 'pipe']});
    const stdout = [];
    const stderr = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), kRunTimeoutMs);
    child.stdout.on('data', (d) => stdout.push(d));
    child.stderr.on('data', (d) => stderr.push(d));
    child.on('error', reject);
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({
        stdout: Buffer.concat(stdout), stderr: Buffer.concat(stderr).toString('latin1'), status,
        signal,
      });
    });
  });
}

// Asserts one fatal log line and status 1; returns the line's message.
function fatalMessage(result) {
  const match = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d (.*)\n$/.exec(result.stderr);
  assert.ok(match, `stderr is not one fatal log line: ${JSON.stringify(result.stderr)}`);
  assert.equal(result.status, 1);
  return match[1];
}

function refusal(reason) {
  return `Get "${kPrefix}x": the server's certificate is not trusted: ${reason}`;
}

const kNoLocalIssuer = 'unable to get local issuer certificate';
const kUnsuitable = 'unsuitable certificate purpose';
const kRejected = 'certificate rejected';
const kCodeSigning = '1.3.6.1.5.5.7.3.3';

// The rows of the trust table: the certificates of a fresh chain added to the prefix's stores
// (root, intermediate or leaf; the machine's or the user's store; a usage property where
// `usages` is given, '' for none), the chain that the server sends, and the cause of the
// refusal, or null where the chain is trusted.
const kTrustRows = [
  {name: 'root in Root', add: [{cert: 'root', store: 'Root'}], send: 'withIntermediate',
    want: null},
  {name: 'root in Root, intermediate only in CA and not sent',
    add: [{cert: 'root', store: 'Root'}, {cert: 'intermediate', user: true, store: 'CA'}],
    send: 'leafOnly', want: null},
  {name: 'intermediate only in CA, its root nowhere',
    add: [{cert: 'intermediate', user: true, store: 'CA'}], send: 'withIntermediate',
    want: kNoLocalIssuer},
  {name: 'a self-signed CA only in CA', add: [{cert: 'root', user: true, store: 'CA'}],
    send: 'withIntermediate', want: kNoLocalIssuer},
  {name: 'the server\'s own certificate in CA', add: [{cert: 'leaf', user: true, store: 'CA'}],
    send: 'leafOnly', want: kNoLocalIssuer},
  {name: 'root in Root, intermediate in the machine\'s Disallowed',
    add: [{cert: 'root', store: 'Root'}, {cert: 'intermediate', store: 'Disallowed'}],
    send: 'withIntermediate', want: kRejected},
  {name: 'root in Root and in the user\'s Disallowed',
    add: [{cert: 'root', store: 'Root'}, {cert: 'root', user: true, store: 'Disallowed'}],
    send: 'withIntermediate', want: kRejected},
  {name: 'root in Root with a usage of code signing only',
    add: [{cert: 'root', store: 'Root', usages: kCodeSigning}], send: 'withIntermediate',
    want: kUnsuitable},
  {name: 'root in the user\'s Root with its usages disabled, intermediate in CA',
    add: [{cert: 'root', user: true, store: 'Root', usages: ''},
      {cert: 'intermediate', user: true, store: 'CA'}],
    send: 'withIntermediate', want: kUnsuitable},
  {name: 'nothing added', add: [], send: 'withIntermediate', want: kNoLocalIssuer},
];

describe('issue-report.exe under wine, offline', () => {
  test('a malformed escape: nothing on stdout, one fatal line, status 1', async () => {
    const result = await runWindows(kExe, ['repo:x/y', 'abc%4'], {HTTPS_PROXY: kDeadProxy});
    assert.equal(result.stdout.length, 0);
    assert.equal(fatalMessage(result), 'invalid URL escape "%4"');
  });

  test('quoted words with spaces and backslashes reach the URL line whole', async () => {
    const words = ['repo:x/y "is open"', 'C:\\dir\\ x\\\\', 'a\\"b'];
    const result = await runWindows(kExe, words, {HTTPS_PROXY: kDeadProxy});
    const url = `${kPrefix}${words.join('&')}`;
    assert.equal(result.stdout.toString('latin1'), `${url}\n`);
    const message = fatalMessage(result);
    const quotedUrl = JSON.stringify(url);
    assert.ok(message.startsWith(`Get ${quotedUrl}: `), message);
  });
});

// Runs the .exe with `words` under script(1), so that wine gives it a console on a terminal of
// 500 columns (no line of these wraps); resolves to what the terminal showed, as text, without
// the terminal's control sequences and carriage returns.
function runOnConsole(words, extraEnv) {
  const quote = (word) => `'${word.replace(/'/g, '\'\\\'\'')}'`;
  const command = ['stty cols 500;', 'exec', ...[kWineExec, kWinePrefix, kExe, ...words].map(quote)];
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn('script', ['-qec', command.join(' '), '/dev/null'],
        {env: environment(extraEnv), stdio: ['ignore', 'pipe', 'pipe']});
    const shown = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), kRunTimeoutMs);
    child.stdout.on('data', (d) => shown.push(d));
    child.on('error', reject);
    child.on('close', () => {
      clearTimeout(timer);
      resolve(Buffer.concat(shown).toString('utf8').replace(/\x1b\[[0-9;?]*[ -/]*[@-~]/g, '')
          .replace(/\r/g, ''));
    });
  });
}

// A console shows UTF-16 as it is; the UTF-8 of the URL line and of the fatal line must reach it
// so, whatever the console's code page. A pipe gets the bytes themselves.
describe('issue-report.exe under wine, on a console and through a pipe', () => {
  const cases = [
    {name: 'a word outside ASCII', words: ['repo:x/y café'], shown: 'repo:x/y café',
      quoted: 'repo:x/y café', bytes: Buffer.from('repo:x/y café')},
    {name: 'a byte that is not UTF-8, shown as U+FFFD', words: ['x%FF'], shown: 'x\uFFFD',
      quoted: 'x\\xff', bytes: Buffer.from([0x78, 0xFF])},
  ];
  for (const c of cases) {
    test(`${c.name}: the URL line and the fatal line on a console`, async () => {
      const shown = await runOnConsole(c.words, {HTTPS_PROXY: kDeadProxy, LC_ALL: kLocale});
      const lines = shown.split('\n');
      assert.equal(lines[0], `${kPrefix}${c.shown}`, shown);
      assert.match(lines[1], /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d /, shown);
      assert.ok(lines[1].includes(` Get "${kPrefix}${c.quoted}": `), shown);
    });

    test(`${c.name}: the same bytes as ever through a pipe`, async () => {
      const result = await runWindows(kExe, c.words, {HTTPS_PROXY: kDeadProxy, LC_ALL: kLocale});
      assert.deepEqual(result.stdout,
          Buffer.concat([Buffer.from(kPrefix), c.bytes, Buffer.from('\n')]));
      const message = Buffer.from(fatalMessage(result), 'latin1').toString('utf8');
      assert.ok(message.startsWith(`Get "${kPrefix}${c.quoted}": `), message);
    });
  }
});

// SSL_CERT_FILE names a file whose folder the ANSI code page may not be able to hold: the
// environment is read as UTF-16, so each of these works as an ASCII one does.
describe('issue-report.exe under wine, with root certificates in folders of any name', () => {
  let standin = null;
  before(async () => {
    standin = await standinModule.start();
  });
  after(async () => {
    await standin?.stop();
  });
  beforeEach(() => standin.reset());

  for (const folder of ['roots', 'café', 'Ωmega']) {
    test(`SSL_CERT_FILE in a folder called ${folder}`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-roots-'));
      try {
        const caFile = path.join(dir, folder, 'ca.pem');
        fs.mkdirSync(path.dirname(caFile));
        fs.copyFileSync(standin.caFile, caFile);
        standin.serve({json: kOneIssueAnswer});
        const result = await runWindows(kExe, ['repo:example/widgets', 'per_page=1'],
            {HTTPS_PROXY: standin.proxyUrl, SSL_CERT_FILE: caFile, LC_ALL: kLocale});
        assert.equal(result.stderr, '');
        assert.equal(result.status, 0);
        assert.equal(result.stdout.toString('latin1'),
            `${kPrefix}repo:example/widgets&per_page=1\n${kOneIssueReport}`);
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });
  }
});

// The end-to-end suite runs against the .exe too, trusting the stand-in's CA through
// SSL_CERT_FILE; here the CA is trusted in the system's store instead, which is where a run on
// Windows finds its roots.
describe('issue-report.exe under wine, with the system\'s certificate store', () => {
  let standin = null;
  let trusted = null;  // null, or why the test CA could not be trusted
  before(async () => {
    // CAs with RSA keys, which wine's chain engine judges without fault (standin.js, start()).
    standin = await standinModule.start({caKey: 'rsa'});
    // Z: is the whole Unix file system in a wine prefix.
    const added = await runWindows(kTrustRoot, [`Z:${standin.caFile}`]);
    trusted = added.status === 0 ? null :
      `the test CA cannot be trusted in the wine prefix: ${added.stderr.trim()}`;
  });
  after(async () => {
    await standin?.stop();
  });
  beforeEach(() => standin.reset());

  test('a whole search, gzip-compressed, over h2 and over http/1.1', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    for (const alpn of ['h2', 'http/1.1']) {
      standin.serve({alpn, json: kOneIssueAnswer, gzip: true});
      const result = await runWindows(kExe, ['repo:example/widgets', 'per_page=1'],
          {HTTPS_PROXY: standin.proxyUrl});
      assert.equal(result.stderr, '');
      assert.equal(result.status, 0);
      assert.equal(result.stdout.toString('latin1'),
          `${kPrefix}repo:example/widgets&per_page=1\n${kOneIssueReport}`);
      assert.equal(standin.requests.at(-1).protocol, alpn);
    }
  });

  // An https proxy's chain is the system's to judge too.
  test('a whole search through an https proxy that the store vouches for', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({json: kOneIssueAnswer});
    const result = await runWindows(kExe, ['x'], {HTTPS_PROXY: standin.httpsProxyUrl});
    assert.equal(result.stderr, '');
    assert.equal(result.status, 0);
    assert.equal(standin.requests.length, 1);
  });

  // The store's roots anchor a chain only where they may: a root that the store holds but whose
  // usage does not cover signing a server's certificate is refused like one it does not hold.
  for (const kind of ['client-auth-ca', 'no-cert-sign-ca']) {
    test(`a server from a root of the store that may not vouch for it (${kind}) is refused`,
        async (t) => {
          if (trusted !== null) return t.skip(trusted);
          standin.serve({json: kOneIssueAnswer, certificate: kind});
          const added = await runWindows(kTrustRoot, [`Z:${standin.caFileOf(kind)}`]);
          assert.equal(added.status, 0, added.stderr);
          const result = await runWindows(kExe, ['x'], {HTTPS_PROXY: standin.proxyUrl});
          assert.equal(fatalMessage(result), refusal(kUnsuitable));
          assert.deepEqual(standin.requests, []);
        });
  }

  // Besides the anchor, the engine's other findings read as on Linux, and the host name stays
  // curl's to check: both certificates come from the test CA, which the store trusts.
  const kFromTrustedCa = [
    ['expired', refusal('certificate has expired')],
    ['wrong-host', `Get "${kPrefix}x": the server's certificate is not for api.github.com`],
  ];
  for (const [kind, want] of kFromTrustedCa) {
    test(`a server whose certificate of a trusted CA is unsound (${kind}) is refused`,
        async (t) => {
          if (trusted !== null) return t.skip(trusted);
          standin.serve({json: kOneIssueAnswer, certificate: kind});
          const result = await runWindows(kExe, ['x'], {HTTPS_PROXY: standin.proxyUrl});
          assert.equal(fatalMessage(result), want);
          assert.deepEqual(standin.requests, []);
        });
  }

  // Which of the system's stores anchor a chain, as Windows itself decides: Root alone; CA only
  // helps to build the path; Disallowed refuses; a usage that the store gives a root counts.
  // Each row has a chain of its own, so that no row leans on another's stores.
  for (const row of kTrustRows) {
    test(`trust by the system's stores: ${row.name}`, async (t) => {
      if (trusted !== null) return t.skip(trusted);
      const chain = standin.makeChain();
      for (const {cert, user, store, usages} of row.add) {
        const args = [`--store=${store}`, `Z:${chain[cert]}`];
        if (user) args.unshift('--user');
        if (usages !== undefined) args.unshift(`--usages=${usages}`);
        const added = await runWindows(kTrustRoot, args);
        assert.equal(added.status, 0, added.stderr);
      }
      standin.serve({json: kOneIssueAnswer, certificate: chain[row.send]});
      const result = await runWindows(kExe, ['x'], {HTTPS_PROXY: standin.proxyUrl});
      if (row.want === null) {
        assert.equal(result.stderr, '');
        assert.equal(result.status, 0);
        assert.equal(standin.requests.length, 1);
      } else {
        assert.equal(fatalMessage(result), refusal(row.want));
        assert.deepEqual(standin.requests, []);
      }
    });
  }

  test('a server whose CA the store does not hold is refused', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({json: kOneIssueAnswer, certificate: 'untrusted-ca'});
    const result = await runWindows(kExe, ['x'], {HTTPS_PROXY: standin.proxyUrl});
    assert.ok(fatalMessage(result).startsWith(`Get "${kPrefix}x": `));
    assert.deepEqual(standin.requests, []);
  });
});

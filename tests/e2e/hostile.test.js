'use strict';
// Servers that misbehave: bodies cut short or reset, gzip bodies cut short, corrupt or inflating to
// far more than their size, informational responses before the final one, header lines of 1 MB,
// odd status lines and header lines, redirects the program cannot follow, a server that stalls
// after the head, and certificates that must be refused. Every run ends as it should: with the
// whole report, or with one fatal log line, status 1 and the URL line alone on standard output;
// against a server that stalls, the program keeps waiting. (A server that sends the whole answer
// and keeps the connection open is in search.test.js.)

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const tls = require('node:tls');
const zlib = require('node:zlib');
const {describe, test} = require('node:test');

const {
  kBinary, kPrefix, kWine, programCommand, programEnv, useStandIn, runThrough, fatalMessage,
  assertSuccess, urlLine, kOneIssueAnswer, kOneIssueReport,
} = require('./harness.js');

const shared = useStandIn();

const kURL = `${kPrefix}x`;
const kAnswer = JSON.stringify(kOneIssueAnswer);
const kGzipAnswer = zlib.gzipSync(Buffer.from(kAnswer));
const kGzipField = ['Content-Encoding', 'gzip'];
const kJsonField = ['Content-Type', 'application/json'];
// The cause of a body of `length` bytes that ended after `sent` of them.
const shortOf = (length, sent) => `Get "${kURL}": the response ended ${length - sent} bytes ` +
  `short of its Content-Length of ${length}`;
const kGzipEndsTooSoon = `Get "${kURL}": gzip data ends too soon`;
const kGzipCorrupt = `Get "${kURL}": gzip data is corrupt`;

// What a case expects: the report (REPORT), or the whole message of the fatal log line.
const REPORT = Symbol('the whole report');

// Runs the program with the word x against `scenario` and checks the outcome that `expected` names.
async function checkRun(t, scenario, expected) {
  const {standin} = shared;
  standin.serve(scenario);
  const result = await runThrough(standin, ['x']);
  if (expected === REPORT) {
    assertSuccess(result, urlLine('x') + kOneIssueReport);
    return result;
  }
  const message = fatalMessage(result);
  t.diagnostic(`message: ${message}`);
  assert.equal(message, expected);
  assert.equal(result.stdout.toString('latin1'), urlLine('x'));
  return result;
}

describe('bodies that break off', () => {
  const padded = `${kAnswer}${' '.repeat(1000)}`;
  const inString = kAnswer.indexOf('Widgets') + 3;
  const cases = [
    {name: 'http/1.1, short of its Content-Length inside a string',
      scenario: {alpn: 'http/1.1', body: kAnswer, truncateAfter: inString},
      expected: shortOf(kAnswer.length, inString)},
    {name: 'h2, short of its content-length inside a string',
      scenario: {alpn: 'h2', body: kAnswer, truncateAfter: inString},
      expected: shortOf(kAnswer.length, inString)},
    // Reading stops at the end of the value, so what the Content-Length promised beyond it is
    // never missed.
    {name: 'http/1.1, short of its Content-Length after the whole value',
      scenario: {alpn: 'http/1.1', body: padded, truncateAfter: kAnswer.length}, expected: REPORT},
    {name: 'h2, short of its content-length after the whole value',
      scenario: {alpn: 'h2', body: padded, truncateAfter: kAnswer.length}, expected: REPORT},
    {name: 'http/1.1, the connection reset inside the value',
      scenario: {alpn: 'http/1.1', body: kAnswer, truncateAfter: 60, reset: true},
      expected: shortOf(kAnswer.length, 60)},
    {name: 'http/1.1 without Content-Length, the connection reset inside the value',
      scenario: {alpn: 'http/1.1', raw: `HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n${
        kAnswer.slice(0, 60)}`, reset: true},
      expected: `Get "${kURL}": the response ended before the end of its body`,
      notUnderWine: 'wine reports a connection reset to the program as an orderly close'},
    {name: 'h2, the connection reset inside the value',
      scenario: {alpn: 'h2', body: kAnswer, truncateAfter: 60, reset: true},
      expected: shortOf(kAnswer.length, 60)},
    {name: 'h2 from node:http2, the connection reset inside the value',
      scenario: {alpn: 'h2', h2: 'node', body: kAnswer, truncateAfter: 60, reset: true},
      expected: shortOf(kAnswer.length, 60)},
  ];
  for (const c of cases) {
    test(c.name, {skip: (kWine && c.notUnderWine) || false},
        (t) => checkRun(t, c.scenario, c.expected));
  }
});

describe('gzip bodies cut short', () => {
  const gzip = (scenario) => ({headers: [kJsonField, kGzipField], ...scenario});
  // 40 bytes: the gzip header and the start of the compressed data, of which nothing inflates yet;
  // 100 bytes: enough to inflate the first 81 bytes of the answer. A compressed body that ends
  // before anything of it inflates is not an empty answer.
  const cases = [
    {name: 'http/1.1, short of its Content-Length',
      scenario: gzip({alpn: 'http/1.1', body: kGzipAnswer, truncateAfter: 40}),
      expected: shortOf(kGzipAnswer.length, 40)},
    {name: 'h2, short of its content-length',
      scenario: gzip({alpn: 'h2', body: kGzipAnswer, truncateAfter: 40}),
      expected: shortOf(kGzipAnswer.length, 40)},
    {name: 'http/1.1 without Content-Length, the connection closed before anything inflates',
      scenario: gzip({alpn: 'http/1.1', body: kGzipAnswer.subarray(0, 40),
        contentLength: false}),
      expected: kGzipEndsTooSoon},
    {name: 'h2, the stream ended before anything inflates',
      scenario: gzip({alpn: 'h2', body: kGzipAnswer.subarray(0, 40)}), expected: kGzipEndsTooSoon},
    {name: 'http/1.1 without Content-Length, the connection closed after part of the answer',
      scenario: gzip({alpn: 'http/1.1', body: kGzipAnswer.subarray(0, 100),
        contentLength: false}),
      expected: kGzipEndsTooSoon},
    {name: 'h2, the stream ended after part of the answer',
      scenario: gzip({alpn: 'h2', body: kGzipAnswer.subarray(0, 100)}), expected: kGzipEndsTooSoon},
    // Only the gzip trailer is missing; reading has stopped at the end of the value before it.
    {name: 'http/1.1, the trailer missing after the whole value',
      scenario: gzip({alpn: 'http/1.1', body: kGzipAnswer,
        truncateAfter: kGzipAnswer.length - 8}),
      expected: REPORT},
    {name: 'h2, the trailer missing after the whole value',
      scenario: gzip({alpn: 'h2', body: kGzipAnswer, truncateAfter: kGzipAnswer.length - 8}),
      expected: REPORT},
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, c.scenario, c.expected));
  }
});

describe('corrupt gzip bodies', () => {
  const gzip = (body) => ({alpn: 'h2', body, headers: [kJsonField, kGzipField]});
  const flipped = Buffer.from(kGzipAnswer);
  for (let i = 30; i < 50; i++) flipped[i] ^= 0xff;
  const cases = [
    {name: 'a wrong magic number', scenario: gzip(Buffer.concat([Buffer.from([0x1f, 0x8c]),
      kGzipAnswer.subarray(2)])), expected: kGzipCorrupt},
    {name: 'compressed data with bytes flipped', scenario: gzip(flipped), expected: kGzipCorrupt},
    {name: 'the answer plain, but called gzip', scenario: gzip(Buffer.from(kAnswer)),
      expected: kGzipCorrupt},
    {name: 'http/1.1, compressed data with bytes flipped',
      scenario: {...gzip(flipped), alpn: 'http/1.1'}, expected: kGzipCorrupt},
    // A gzip body may be a series of members; the value goes on into the second one.
    {name: 'the answer in two gzip members',
      scenario: gzip(Buffer.concat([zlib.gzipSync(kAnswer.slice(0, 100)),
        zlib.gzipSync(kAnswer.slice(100))])), expected: REPORT},
    {name: 'the answer in two gzip members, the second corrupt',
      scenario: gzip(Buffer.concat([zlib.gzipSync(kAnswer.slice(0, 100)),
        Buffer.from('not gzip at all')])),
      expected: kGzipCorrupt},
    // The checksum follows the value, and reading has stopped before it.
    {name: 'a wrong checksum after the whole value',
      scenario: gzip(Buffer.concat([kGzipAnswer.subarray(0, -8), Buffer.alloc(8)])),
      expected: REPORT},
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, c.scenario, c.expected));
  }
});

// Compresses the pieces (texts, or {fill, count}: `count` bytes of the character `fill`) as one
// gzip member without ever holding the inflated bytes.
async function gzipOf(pieces) {
  const gzip = zlib.createGzip({level: 9});
  const chunks = [];
  gzip.on('data', (chunk) => chunks.push(chunk));
  const ended = new Promise((resolve, reject) => {
    gzip.on('end', resolve);
    gzip.on('error', reject);
  });
  const write = (data) => new Promise((resolve) => {
    if (gzip.write(data)) resolve();
    else gzip.once('drain', resolve);
  });
  for (const piece of pieces) {
    if (typeof piece === 'string') {
      await write(piece);
      continue;
    }
    const block = Buffer.alloc(1 << 20, piece.fill);
    for (let left = piece.count; left > 0; left -= block.length) {
      await write(left >= block.length ? block : block.subarray(0, left));
    }
  }
  gzip.end();
  await ended;
  return Buffer.concat(chunks);
}

// Starts the binary with `words` through the stand-in (its environment and the sanitizer
// options), behind `wrapper` (a command and its arguments) if one is given. Returns the child and
// a promise of {stdout (Buffer), stderr (latin1), status, signal} once it has ended.
function startProgram(standin, words, wrapper = []) {
  const program = programCommand(words);
  const [file, ...args] = [...wrapper, program.file, ...program.args];
  const child = childProcess.spawn(file, args,
      {env: programEnv(standin.env()), stdio: ['ignore', 'pipe', 'pipe']});
  const stdout = [];
  const stderr = [];
  child.stdout.on('data', (d) => stdout.push(d));
  child.stderr.on('data', (d) => stderr.push(d));
  const ended = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('close', (status, signal) => resolve({
      stdout: Buffer.concat(stdout), stderr: Buffer.concat(stderr).toString('latin1'), status,
      signal, timedOut: false,
    }));
  });
  return {child, ended};
}

// Resolves to the run's result, killing the program first if it has not ended after `boundMs`
// (a safety bound: the result then says timedOut).
async function endOf(run, boundMs) {
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    run.child.kill('SIGKILL');
  }, boundMs);
  const result = await run.ended;
  clearTimeout(timer);
  return {...result, timedOut};
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Resolves once `holds()` is true, looking every 20 ms; rejects after `boundMs` (a safety bound).
async function until(holds, boundMs, what) {
  for (let waited = 0; !holds(); waited += 20) {
    if (waited >= boundMs) throw new Error(`gave up waiting for ${what}`);
    await sleep(20);
  }
}

const kTimeProgram = '/usr/bin/time';

describe('gzip bodies that inflate to far more than their size', () => {
  // The decoder holds the answer from its first byte to the end of the value in one buffer, and
  // then the texts it stores; the run's peak memory may exceed what it holds at most by a fixed
  // margin for the program, its libraries and their buffers, however far the body inflates.
  // A sanitizer build's allocator keeps freed memory for a while, so there the figure is only
  // reported.
  const kInflated = 200 * 1000 * 1000;
  const kMarginBytes = 64 * 1000 * 1000;
  const kBoundMs = 300000;  // a safety bound against a hung run
  const sanitized = fs.existsSync(kBinary) && fs.readFileSync(kBinary).includes('__asan_init');
  const measurable = fs.existsSync(kTimeProgram);
  const [beforeBody, afterBody] = JSON.stringify({...kOneIssueAnswer,
    items: [{...kOneIssueAnswer.items[0], body: '@'}]}).split('"@"');
  const cases = [
    {name: '200 MB of blanks before the value', held: kInflated,
      pieces: [{fill: ' ', count: kInflated}, kAnswer]},
    {name: 'a 200 MB string in a member that fills nothing', held: kInflated,
      pieces: ['{"filler":"', {fill: 'a', count: kInflated}, `",${kAnswer.slice(1)}`]},
    {name: 'a 200 MB issue body, which is stored', held: 2 * kInflated,
      pieces: [`${beforeBody}"`, {fill: 'a', count: kInflated}, `"${afterBody}`]},
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const body = await gzipOf(c.pieces);
      const {standin} = shared;
      standin.serve({alpn: 'h2', body, headers: [kJsonField, kGzipField]});
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-rss-'));
      const report = path.join(dir, 'rss');
      const wrapper = measurable ? [kTimeProgram, '-f', '%M', '-o', report] : [];
      const result = await endOf(startProgram(standin, ['x'], wrapper), kBoundMs);
      const peakBytes = measurable ?
        1024 * Number(fs.readFileSync(report, 'utf8').trim().split('\n').pop()) : 0;
      fs.rmSync(dir, {recursive: true, force: true});
      assertSuccess(result, urlLine('x') + kOneIssueReport);
      if (!measurable) {
        t.diagnostic(`no ${kTimeProgram}: peak memory not measured`);
        return;
      }
      const mb = (bytes) => `${(bytes / 1e6).toFixed(0)} MB`;
      t.diagnostic(`${body.length} bytes inflate to ${mb(kInflated)}; the decoder holds ` +
        `${mb(c.held)}; peak resident memory ${mb(peakBytes)}` +
        `${sanitized ? ' (sanitizer build: not checked)' : ''}`);
      if (sanitized) return;
      assert.ok(peakBytes <= c.held + kMarginBytes,
          `peak memory ${mb(peakBytes)} is more than the ${mb(c.held)} that the ` +
          `decoder holds and a margin of ${mb(kMarginBytes)}`);
    });
  }
});

describe('informational responses before the final one', () => {
  const final = (status) => `HTTP/1.1 ${status}\r\nContent-Type: application/json\r\n` +
    `Content-Length: ${kAnswer.length}\r\n\r\n${kAnswer}`;
  const cases = [
    {name: '100 Continue, then 200', raw: `HTTP/1.1 100 Continue\r\n\r\n${final('200 OK')}`,
      expected: REPORT},
    {name: '103 Early Hints with a field, 100 Continue, then 200',
      raw: `HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n` +
        `HTTP/1.1 100 Continue\r\n\r\n${final('200 OK')}`,
      expected: REPORT},
    {name: '100 Continue, then 404: the final status text',
      raw: `HTTP/1.1 100 Continue\r\n\r\n${final('404 Not Found')}`,
      expected: 'search query failed: 404 Not Found'},
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, {alpn: 'http/1.1', raw: c.raw}, c.expected));
  }
});

describe('a header line of 1 MB', () => {
  const headers = [kJsonField, ['X-Filler', 'a'.repeat(1 << 20)]];
  const cases = [
    {name: 'http/1.1', scenario: {alpn: 'http/1.1', json: kOneIssueAnswer, headers},
      expected: `Get "${kURL}": the response head is larger than 100 KiB, or memory ran out`},
    {name: 'h2', scenario: {alpn: 'h2', json: kOneIssueAnswer, headers},
      expected: `Get "${kURL}": the response ended before its head was complete`},
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, c.scenario, c.expected));
  }
});

describe('body lengths that frame nothing', () => {
  // The answer holds 229 bytes or more, so that any of the lengths below would cut it or wait.
  const response = (lengths) => 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n' +
    lengths.map((length) => `Content-Length: ${length}\r\n`).join('') + `\r\n${kAnswer}`;
  const differ = `Get "${kURL}": the response's Content-Length values differ`;
  const notALength = `Get "${kURL}": the response's Content-Length is not a length in bytes`;
  const cases = [
    {name: 'two fields with different lengths', lengths: [kAnswer.length, 229], expected: differ},
    {name: 'one field listing different lengths', lengths: [`${kAnswer.length}, 229`],
      expected: differ},
    {name: 'digits and then a letter', lengths: ['229x'], expected: notALength},
    {name: 'a hundred digits', lengths: ['9'.repeat(100)], expected: notALength},
    {name: 'the same length twice', lengths: [kAnswer.length, kAnswer.length], expected: REPORT},
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, {alpn: 'http/1.1', raw: response(c.lengths)}, c.expected));
  }
});

describe('status lines', () => {
  const response = (line, body) => `${line}\r\nContent-Type: application/json\r\n` +
    `Content-Length: ${body.length}\r\n\r\n${body}`;
  // The status text is what follows the version and the spaces after it, exactly as sent.
  const cases = [
    {name: '200 without a reason phrase', line: 'HTTP/1.1 200', body: kAnswer, expected: REPORT},
    {name: '404 without a reason phrase', line: 'HTTP/1.1 404', body: '',
      expected: 'search query failed: 404'},
    {name: '404 with a space and no reason phrase', line: 'HTTP/1.1 404 ', body: '',
      expected: 'search query failed: 404 '},
    {name: '200 with extra spaces', line: 'HTTP/1.1   200   OK  ', body: kAnswer,
      expected: REPORT},
    {name: '404 with extra spaces', line: 'HTTP/1.1   404   Not  Found  ', body: '',
      expected: 'search query failed: 404   Not  Found  '},
    {name: 'a code beyond the standard ones', line: 'HTTP/1.1 600 Odd', body: kAnswer,
      expected: 'search query failed: 600 Odd'},
    // A code is three digits, from 100 on, and then a blank or the end of the line; whatever
    // else a libcurl lets through or refuses, the cause is the same.
    ...[
      ['a four-digit code, with the answer after it', 'HTTP/1.1 2000 OK'],
      ['a four-digit code without a reason phrase', 'HTTP/1.1 2000'],
      ['a two-digit code', 'HTTP/1.1 20 OK'],
      ['a code with a sign', 'HTTP/1.1 +20 OK'],
      ['a code with a letter', 'HTTP/1.1 20x OK'],
      ['the reason phrase run into the code', 'HTTP/1.1 200OK'],
      ['a code below 100', 'HTTP/1.1 099 OK'],
      ['letters for a code', 'HTTP/1.1 abc OK'],
      ['no space after the version', 'HTTP/1.1200 OK'],
      ['a version that does not exist', 'HTTP/1.2 200 OK'],
    ].map(([name, line]) => ({name, line, body: kAnswer,
      expected: `Get "${kURL}": the response's status line is malformed`})),
  ];
  for (const c of cases) {
    test(c.name, (t) => checkRun(t, {alpn: 'http/1.1', raw: response(c.line, c.body)},
        c.expected));
  }
});

test('a header line that is not a field', async (t) => {
  await checkRun(t, {alpn: 'http/1.1', raw: 'HTTP/1.1 200 OK\r\nnot a field\r\n' +
    `Content-Length: ${kAnswer.length}\r\n\r\n${kAnswer}`},
  `Get "${kURL}": the response head has a line that is not a header field`);
});

describe('redirects the program cannot follow', () => {
  // The failure names the Location; nothing is requested after the redirect.
  const cases = [
    {name: 'to an ftp: URL', location: 'ftp://other.example/file', cause: /^.+$/},
    {name: 'to an IPv6 address without its closing bracket', location: 'https://[::1/x',
      cause: /^malformed URL$/},
    {name: 'to a port beyond 65535', location: 'https://other.example:99999/x',
      cause: /^malformed URL$/},
    {name: 'to a host name with a space', location: 'https://exa mple.com/',
      cause: /^malformed URL$/},
    {name: 'to a scheme without a host', location: 'http://', cause: /^malformed URL$/},
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const {standin} = shared;
      standin.serve({alpn: 'h2', responses: [{status: 302, headers: [['Location', c.location]]},
        {json: kOneIssueAnswer}]});
      const result = await runThrough(standin, ['x']);
      const message = fatalMessage(result);
      t.diagnostic(`message: ${message}`);
      const prefix = `Get "${c.location}": `;
      assert.ok(message.startsWith(prefix), `${JSON.stringify(message)} names the Location`);
      assert.match(message.slice(prefix.length), c.cause);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
      assert.equal(standin.requests.length, 1);
      assert.deepEqual(standin.connects.map((connect) => connect.line),
          ['CONNECT api.github.com:443 HTTP/1.1']);
    });
  }
});

describe('a server that sends the head and then nothing', () => {
  // The program has no overall time limit: two seconds after its request it is still waiting,
  // with the URL line alone written, and is killed.
  const kStallMs = 2000;
  const kBoundMs = 20000;  // a safety bound for the request to arrive
  const head = 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 500\r\n\r\n';
  const cases = [
    {name: 'http/1.1, the head alone', scenario: {alpn: 'http/1.1', raw: head, keepOpen: true}},
    {name: 'http/1.1, the head and part of the value',
      scenario: {alpn: 'http/1.1', raw: head + kAnswer.slice(0, 30), keepOpen: true}},
    {name: 'h2, the head alone', scenario: {alpn: 'h2', body: '', keepOpen: true}},
    {name: 'h2, the head and part of the value',
      scenario: {alpn: 'h2', body: kAnswer.slice(0, 30), keepOpen: true}},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve(c.scenario);
      const run = startProgram(standin, ['x']);
      try {
        await until(() => standin.requests.length > 0, kBoundMs, 'the request');
        await sleep(kStallMs);
      } finally {
        run.child.kill('SIGKILL');
      }
      const result = await run.ended;
      assert.equal(result.signal, 'SIGKILL',
          `the program ended by itself with status ${result.status}: ${result.stderr}`);
      assert.equal(result.stderr, '');
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
      assert.equal(standin.requests.length, 1);
    });
  }
});

describe('certificates', () => {
  // Each refused before any request reaches the server; the stand-in's own, as a control, is not.
  const cases = [
    {name: 'for another host name', certificate: 'wrong-host',
      expected: `Get "${kURL}": the server's certificate is not for api.github.com`},
    {name: 'expired', certificate: 'expired',
      expected: `Get "${kURL}": the server's certificate is not trusted: certificate has expired`},
    {name: 'self-signed', certificate: 'self-signed',
      expected: `Get "${kURL}": the server's certificate is not trusted: self-signed certificate`},
    {name: 'from a CA that is not trusted', certificate: 'untrusted-ca', expected:
      `Get "${kURL}": the server's certificate is not trusted: unable to get local issuer certificate`},
    {name: 'the stand-in\'s own', certificate: undefined, expected: REPORT},
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const {standin} = shared;
      await checkRun(t, {certificate: c.certificate, json: kOneIssueAnswer}, c.expected);
      assert.equal(standin.requests.length, c.expected === REPORT ? 1 : 0);
    });
  }
});

describe('TLS versions', () => {
  // Whether a client of this Node's own reaches the stand-in's TLS 1.1 port, so that a refusal
  // by the program means something.
  async function legacyPortServes(standin) {
    if (standin.legacyTlsPort === undefined) return false;
    return new Promise((resolve) => {
      const socket = tls.connect({port: standin.legacyTlsPort, host: '127.0.0.1',
        rejectUnauthorized: false, minVersion: 'TLSv1.1', maxVersion: 'TLSv1.1',
        ciphers: 'DEFAULT@SECLEVEL=0'}, () => {
        resolve(socket.getProtocol() === 'TLSv1.1');
        socket.destroy();
      });
      socket.on('error', () => resolve(false));
    });
  }

  test('a server that speaks TLS 1.1 and nothing newer is refused', async (t) => {
    const {standin} = shared;
    if (!(await legacyPortServes(standin))) {
      t.skip(`Node ${process.version} cannot serve TLS 1.1 here`);
      return;
    }
    await checkRun(t, {tlsVersion: 'TLSv1.1', json: kOneIssueAnswer},
        `Get "${kURL}": TLS handshake failed: the server offers no TLS version from 1.2 on`);
    assert.equal(standin.connects.length, 1);
    assert.deepEqual(standin.requests, []);
  });
});

'use strict';
// issue-report.exe end to end under wine: the fatal line, the command line's words, and whole
// searches through the stand-in service, whose test CA is trusted in the private wine prefix
// alone (never in the machine's own store).
//
// Run by ctest in the windows build, which sets ISSUE_REPORT_EXE, ISSUE_REPORT_TRUST_ROOT (the
// helper that adds a root certificate), ISSUE_REPORT_WINE_EXEC (tools/wine-exec) and
// ISSUE_REPORT_WINEPREFIX.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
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

// The environment of a run: this one's (wine needs it) without any proxy setting, plus `extra`.
function environment(extra) {
  const env = {...process.env};
  for (const name of ['HTTPS_PROXY', 'https_proxy', 'HTTP_PROXY', 'http_proxy', 'NO_PROXY',
    'no_proxy', 'REQUEST_METHOD']) {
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

describe('issue-report.exe under wine, through the stand-in', () => {
  let standin = null;
  let trusted = null;  // null, or why the test CA could not be trusted
  before(async () => {
    standin = await standinModule.start();
    // Z: is the whole Unix file system in a wine prefix.
    const added = await runWindows(kTrustRoot, [`Z:${standin.caFile}`]);
    trusted = added.status === 0 ? null :
      `the test CA cannot be trusted in the wine prefix: ${added.stderr.trim()}`;
  });
  after(async () => {
    await standin?.stop();
  });
  beforeEach(() => standin.reset());

  const run = (words) => runWindows(kExe, words, {HTTPS_PROXY: standin.proxyUrl});

  test('a whole search, gzip-compressed', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({alpn: 'http/1.1', json: kOneIssueAnswer, gzip: true});
    const result = await run(['repo:example/widgets', 'per_page=1']);
    assert.equal(result.stderr, '');
    assert.equal(result.status, 0);
    assert.equal(result.stdout.toString('latin1'),
        `${kPrefix}repo:example/widgets&per_page=1\n${kOneIssueReport}`);
    assert.equal(standin.connects.length, 1);
    assert.equal(standin.connects[0].line, 'CONNECT api.github.com:443 HTTP/1.1');
    const fields = new Map(standin.requests[0].headers.map(([k, v]) => [k.toLowerCase(), v]));
    assert.equal(fields.get('host'), 'api.github.com');
    assert.equal(fields.get('accept-encoding'), 'gzip');
    assert.match(fields.get('user-agent'), /^issue-report\//);
  });

  test('the HTTP/1.1 status text as sent', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({alpn: 'http/1.1', status: 403, reason: 'Rate Limit  Exceeded'});
    const result = await run(['x']);
    assert.equal(result.stdout.toString('latin1'), `${kPrefix}x\n`);
    assert.equal(fatalMessage(result), 'search query failed: 403 Rate Limit  Exceeded');
  });

  test('redirects followed by the program, with the Referer', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({
      alpn: 'http/1.1',
      responses: [
        {status: 302, headers: [['Location', '/search/issues?q=moved']]},
        {json: kOneIssueAnswer},
      ],
    });
    const result = await run(['x']);
    assert.equal(result.status, 0, result.stderr);
    assert.equal(standin.requests.length, 2);
    const referer = standin.requests[1].headers.find(([k]) => k.toLowerCase() === 'referer');
    assert.deepEqual(referer, ['Referer', `${kPrefix}x`]);
  });

  // The limit is the program's own 10 s; the run's safety bound is longer.
  test('a TLS handshake that never completes ends the run', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({tunnel: 'silent'});
    const result = await run(['x']);
    assert.ok(fatalMessage(result).startsWith(`Get "${kPrefix}x": `));
    assert.deepEqual(standin.requests, []);
  });

  test('the tenth redirect ends the run', async (t) => {
    if (trusted !== null) return t.skip(trusted);
    standin.serve({alpn: 'http/1.1', status: 302, headers: [['Location', '/again']]});
    const result = await run(['x']);
    assert.equal(fatalMessage(result), 'Get "/again": stopped after 10 redirects');
    assert.equal(standin.requests.length, 10);
  });
});

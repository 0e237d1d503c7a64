'use strict';
// What the end-to-end tests share: the binary, one stand-in per test file, running the binary
// against it, and reading the fatal log line.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, beforeEach} = require('node:test');

const standinModule = require('../standin/standin.js');

const kRepoRoot = path.resolve(__dirname, '..', '..');
const kBinary = path.resolve(kRepoRoot,
    process.env.ISSUE_REPORT_BIN || path.join('build', 'dev', 'app', 'issue-report'));
const kPrefix = 'https://api.github.com/search/issues?q=';
// A safety bound against a hung run; no test depends on how long a run takes.
const kRunTimeoutMs = 20000;
// Passed through to the binary, so that a sanitizer build runs as configured.
const kPassedVariables = ['ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS'];

// Starts one stand-in for the tests of the calling file, with a clean record before each test.
// Returns an object whose `standin` is set once the stand-in runs.
function useStandIn() {
  const shared = {standin: null};
  before(async () => {
    shared.standin = await standinModule.start();
  });
  after(async () => {
    await shared.standin?.stop();
  });
  beforeEach(() => shared.standin.reset());
  return shared;
}

// Runs the binary with the given words and exactly the given environment (plus the sanitizer
// options). Resolves to {stdout (Buffer), stderr (string), status, signal, timedOut}.
function runProgram(words, env) {
  if (!fs.existsSync(kBinary)) {
    throw new Error(`no binary at ${kBinary}: build it, or set ISSUE_REPORT_BIN`);
  }
  const fullEnv = {...env};
  for (const name of kPassedVariables) {
    if (process.env[name] !== undefined) fullEnv[name] = process.env[name];
  }
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(kBinary, words, {env: fullEnv, stdio: ['ignore', 'pipe', 'pipe']});
    const stdout = [];
    const stderr = [];
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      child.kill('SIGKILL');
    }, kRunTimeoutMs);
    child.stdout.on('data', (d) => stdout.push(d));
    child.stderr.on('data', (d) => stderr.push(d));
    child.on('error', reject);
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({
        stdout: Buffer.concat(stdout),
        stderr: Buffer.concat(stderr).toString('latin1'),
        status,
        signal,
        timedOut,
      });
    });
  });
}

// Runs the binary through the stand-in: its proxy and its test CA, nothing else in the environment.
function runThrough(standin, words, extraEnv = {}) {
  return runProgram(words, {...standin.env(), ...extraEnv});
}

// Asserts that the run ended with one fatal log line and status 1; returns the line's message.
function fatalMessage(result) {
  assert.equal(result.timedOut, false, 'the program did not finish');
  const match = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d (.*)\n$/.exec(result.stderr);
  assert.ok(match, `stderr is not one fatal log line: ${JSON.stringify(result.stderr)}`);
  assert.equal(result.status, 1, `exit status; stderr: ${result.stderr}`);
  return match[1];
}

// Asserts that the run succeeded and wrote exactly `stdout` (a latin1 string: one char per byte).
function assertSuccess(result, stdout) {
  assert.equal(result.timedOut, false, 'the program did not finish');
  assert.equal(result.stderr, '');
  assert.equal(result.status, 0);
  assert.equal(result.stdout.toString('latin1'), stdout);
}

// The URL line for a decoded query (latin1).
function urlLine(q) {
  return `${kPrefix}${q}\n`;
}

// A small answer and the report that the program writes for it.
const kOneIssueAnswer = {
  total_count: 2,
  incomplete_results: false,
  items: [{
    number: 7,
    html_url: 'https://github.com/example/widgets/issues/7',
    title: 'Widgets wobble',
    state: 'open',
    user: {login: 'alice', html_url: 'https://github.com/alice'},
    created_at: '2024-03-03T09:05:07Z',
    body: 'They wobble.',
  }],
};

const kReportHead = (total) => `<h1>${total} issues</h1>\n<table>\n` +
  '<tr style=\'text-align: left\'>\n\t<th>#</th>\n\t<th>State</th>\n\t<th>User</th>\n' +
  '\t<th>Title</th>\n</tr>\n';
const kReportTail = '\n</table>\n';

const kOneIssueReport = kReportHead(2) +
  '\n<tr>\n' +
  '\t<td><a href=\'https://github.com/example/widgets/issues/7\'>7</a></td>\n' +
  '\t<td>open</td>\n' +
  '\t<td><a href=\'https://github.com/alice\'>alice</a>\n' +
  '</td>\n' +
  '\t<td><a href=\'https://github.com/example/widgets/issues/7\'>Widgets wobble</a></td>\n' +
  '</tr>\n' +
  kReportTail;

const kEmptyAnswer = {total_count: 0, incomplete_results: false, items: []};
const kEmptyReport = kReportHead(0) + kReportTail;

module.exports = {
  kRepoRoot, kBinary, kPrefix, useStandIn, runProgram, runThrough, fatalMessage, assertSuccess, urlLine,
  kOneIssueAnswer, kOneIssueReport, kEmptyAnswer, kEmptyReport, kReportHead, kReportTail,
};

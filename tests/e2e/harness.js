'use strict';
// What the end-to-end tests share: the binary, one stand-in per test file, running the binary
// against it, and reading the fatal log line.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, beforeEach} = require('node:test');

const standinModule = require('../standin/standin.js');
const render = require('./golden/render.js');

const kRepoRoot = path.resolve(__dirname, '..', '..');
const kBinary = path.resolve(kRepoRoot,
    process.env.ISSUE_REPORT_BIN || path.join('build', 'dev', 'app', 'issue-report'));
const kPrefix = 'https://api.github.com/search/issues?q=';
// A Windows build runs under wine, through ISSUE_REPORT_WINE_EXEC (tools/wine-exec) in the prefix
// ISSUE_REPORT_WINEPREFIX.
const kWine = process.env.ISSUE_REPORT_WINE_EXEC ?
  {exec: process.env.ISSUE_REPORT_WINE_EXEC, prefix: process.env.ISSUE_REPORT_WINEPREFIX} : null;
// What wine itself needs of the environment; the program sees these too.
const kWineVariables = ['PATH', 'HOME', 'USER', 'TMPDIR'];
// A safety bound against a hung run; no test depends on how long a run takes.
const kRunTimeoutMs = kWine ? 60000 : 20000;
// What no cause of a failed request may hold: a library's name or version, a trace prefix, or
// the name of a function (an identifier with a lower-case letter and an underscore, or a call).
const kLibraryWords = [/OpenSSL\//, /nghttp2/, /\[HTTP2\]/, /libcurl/,
  /\b(?=\w*[a-z])\w+_\w+\b/, /\w\(\)/];

// The version of the libcurl that the binary links: the system's, for a build on the shared
// library (read from its build folder's CMake cache), else the static stack's own pin.
function linkedCurlVersion() {
  const cache = path.join(path.dirname(path.dirname(kBinary)), 'CMakeCache.txt');
  const shared = !kWine && fs.existsSync(cache) &&
    /^ISSUE_REPORT_CURL:STRING=shared$/m.test(fs.readFileSync(cache, 'utf8'));
  if (shared) {
    return childProcess.execFileSync('pkg-config', ['--modversion', 'libcurl'],
        {encoding: 'utf8'}).trim();
  }
  const pins = fs.readFileSync(path.join(kRepoRoot, 'tools', 'stack.pins'), 'utf8');
  return /^curl \S+ \S+ (\S+) /m.exec(pins)[1];
}

let curlVersion = null;

// Returns the linked libcurl's version and whether it is older than curl 8 (as Debian 12's
// 7.88 is), where some failures show differently: {version, before8}.
function linkedCurl() {
  curlVersion ??= linkedCurlVersion();
  return {version: curlVersion, before8: Number(curlVersion.split('.')[0]) < 8};
}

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

// Returns the full path of a program on this process's PATH, or null.
function findProgram(name) {
  for (const dir of (process.env.PATH ?? '/usr/sbin:/usr/bin:/sbin:/bin').split(':')) {
    const candidate = path.join(dir || '.', name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  return null;
}

// The command that runs `file` with `args` in a mount namespace of its own, whose /etc/hosts maps
// each of hosts.names to hosts.address. The wrapper checks the mapping with getent before it
// starts `file`, and exits with status 97 without starting it when the mapping does not hold, so
// that those names are never looked up anywhere else. Needs unshare(1) and the right to mount.
function withHosts(hosts, file, args) {
  const unshare = findProgram('unshare');
  if (unshare === null) throw new Error('no unshare program on PATH');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-hosts-'));
  const hostsFile = path.join(dir, 'hosts');
  fs.writeFileSync(hostsFile,
      `127.0.0.1 localhost\n::1 localhost\n${hosts.address} ${hosts.names.join(' ')}\n`);
  // PATH is set for the script alone: the program still gets exactly the environment it is given.
  const script = 'PATH=/usr/sbin:/usr/bin:/sbin:/bin\n' +
    'hosts_file=$1 address=$2 names=$3; shift 3\n' +
    'mount --bind "$hosts_file" /etc/hosts || exit 97\n' +
    'for name in $names; do\n' +
    '  [ "$(getent hosts "$name" | cut -d" " -f1)" = "$address" ] || exit 97\n' +
    'done\n' +
    'exec "$@"\n';
  return {
    file: unshare,
    args: ['--mount', '--propagation', 'private', '--', '/bin/sh', '-c', script, 'sh', hostsFile,
      hosts.address, hosts.names.join(' '), file, ...args],
    cleanUp: () => fs.rmSync(dir, {recursive: true, force: true}),
  };
}

// The command that runs `file` with `args` in a mount namespace of its own, whose system
// certificate directory /etc/ssl/certs is `dir`. Exits with status 97 without starting `file`
// when the directory cannot be put there.
function withSystemRoots(dir, file, args) {
  const unshare = findProgram('unshare');
  if (unshare === null) throw new Error('no unshare program on PATH');
  const script = 'PATH=/usr/sbin:/usr/bin:/sbin:/bin\n' +
    'mount --bind "$1" /etc/ssl/certs || exit 97\n' +
    'shift\n' +
    'exec "$@"\n';
  return {
    file: unshare,
    args: ['--mount', '--propagation', 'private', '--', '/bin/sh', '-c', script, 'sh', dir, file,
      ...args],
    cleanUp: () => {},
  };
}

// Resolves to null when `wrap` (withHosts or withSystemRoots, given the file and args to run) can
// run a program here, else to why not: `what` cannot be made, and what the attempt said.
async function wrapperUnavailable(what, wrap) {
  if (kWine) return `${what} is Linux's alone; the program runs under wine`;
  let wrapped;
  try {
    wrapped = wrap('/bin/true', []);
  } catch (err) {
    return err.message;
  }
  const result = childProcess.spawnSync(wrapped.file, wrapped.args,
      {env: {}, encoding: 'latin1', timeout: kRunTimeoutMs});
  wrapped.cleanUp();
  if (result.status === 0) return null;
  return `${what} cannot be made here ` +
    `(status ${result.status}${result.error ? `, ${result.error.message}` : ''}` +
    `${result.stderr ? `: ${result.stderr.trim()}` : ''})`;
}

// Resolves to null when runProgram's `hosts` option works here, else to the reason why not.
function hostsUnavailable(hosts) {
  return wrapperUnavailable('a mount namespace with its own /etc/hosts',
      (file, args) => withHosts(hosts, file, args));
}

// Resolves to null when runProgram's `systemRoots` option works here, else to the reason why not.
async function systemRootsUnavailable() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-roots-'));
  try {
    return await wrapperUnavailable('a mount namespace with its own /etc/ssl/certs',
        (file, args) => withSystemRoots(dir, file, args));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The environment of a run of the binary: `env`, plus the sanitizer options and what wine needs.
function programEnv(env) {
  const fullEnv = {...env};
  for (const name of [...kPassedVariables, ...(kWine ? kWineVariables : [])]) {
    if (process.env[name] !== undefined) fullEnv[name] = process.env[name];
  }
  return fullEnv;
}

// The command that runs the binary with `words`: {file, args}, under wine for a Windows build.
function programCommand(words) {
  if (kWine) return {file: kWine.exec, args: [kWine.prefix, kBinary, ...words]};
  return {file: kBinary, args: words};
}

// Runs the binary with the given words and exactly the given environment (plus the sanitizer
// options). Resolves to {stdout (Buffer), stderr (string), status, signal, timedOut}.
// Options: timeoutMs, the safety bound of the run (default kRunTimeoutMs); hosts, {address,
// names}: the run sees /etc/hosts mapping those names to that address (see withHosts);
// systemRoots, a directory the run sees as /etc/ssl/certs (see withSystemRoots).
function runProgram(words, env, options = {}) {
  if (!fs.existsSync(kBinary)) {
    throw new Error(`no binary at ${kBinary}: build it, or set ISSUE_REPORT_BIN`);
  }
  const fullEnv = programEnv(env);
  let command = {...programCommand(words), cleanUp: () => {}};
  if (options.hosts) command = withHosts(options.hosts, kBinary, words);
  else if (options.systemRoots) command = withSystemRoots(options.systemRoots, kBinary, words);
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(command.file, command.args,
        {env: fullEnv, stdio: ['ignore', 'pipe', 'pipe']});
    const stdout = [];
    const stderr = [];
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      child.kill('SIGKILL');
    }, options.timeoutMs ?? kRunTimeoutMs);
    child.stdout.on('data', (d) => stdout.push(d));
    child.stderr.on('data', (d) => stderr.push(d));
    child.on('error', (err) => {
      command.cleanUp();
      reject(err);
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      command.cleanUp();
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
function runThrough(standin, words, extraEnv = {}, options = {}) {
  return runProgram(words, {...standin.env(), ...extraEnv}, options);
}

// How a run ended, for the messages of failed assertions.
function endOf(result) {
  return `status ${result.status}, signal ${result.signal}, ${result.stdout.length} bytes on stdout`;
}

// Asserts that the run ended with one fatal log line and status 1; returns the line's message.
function fatalMessage(result) {
  assert.equal(result.timedOut, false, 'the program did not finish');
  const match = /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d (.*)\n$/.exec(result.stderr);
  assert.ok(match,
      `stderr is not one fatal log line: ${JSON.stringify(result.stderr)} (${endOf(result)})`);
  assert.equal(result.status, 1, `exit status; stderr: ${result.stderr}`);
  assertOwnWords(match[1]);
  return match[1];
}

// Asserts that the cause of a failed request, what follows its "Get "URL": ", is in our own
// words: none of a library's.
function assertOwnWords(message) {
  const frame = /^Get "(?:[^"\\]|\\.)*": /.exec(message);
  if (!frame) return;
  const cause = message.slice(frame[0].length);
  for (const words of kLibraryWords) {
    assert.doesNotMatch(cause, words, `the cause names a library or its internals: ${message}`);
  }
}

// Asserts that the run succeeded and wrote exactly `stdout` (a latin1 string: one char per byte).
function assertSuccess(result, stdout) {
  assert.equal(result.timedOut, false, 'the program did not finish');
  assert.equal(result.stderr, '', `stderr (${endOf(result)})`);
  assert.equal(result.status, 0, `exit status (${endOf(result)})`);
  assert.equal(result.stdout.toString('latin1'), stdout);
}

// The URL line for a decoded query (latin1).
function urlLine(q) {
  return `${kPrefix}${q}\n`;
}

// Returns the report for `answer` as golden/render.js writes it (latin1).
function reportOf(answer) {
  return render.renderReport(render.resultOfAnswer(answer)).toString('latin1');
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

const kReportHead = (total) => render.renderHead(BigInt(total)).toString('latin1');
const kReportTail = render.kTail;

const kOneIssueReport = reportOf(kOneIssueAnswer);

const kEmptyAnswer = {total_count: 0, incomplete_results: false, items: []};
const kEmptyReport = reportOf(kEmptyAnswer);

module.exports = {
  kRepoRoot, kBinary, kWine, linkedCurl, programEnv, programCommand, kPrefix, useStandIn,
  runProgram, runThrough, hostsUnavailable,
  systemRootsUnavailable, fatalMessage, assertSuccess, urlLine, findProgram,
  kOneIssueAnswer, kOneIssueReport, kEmptyAnswer, kEmptyReport, kReportHead, kReportTail,
};

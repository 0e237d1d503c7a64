'use strict';
// Headless Chromium for the browser tests: Debian's chromium package, installed with apt-get when
// it is missing and this process may install packages, and started fresh for every page.

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const {findProgram} = require('../e2e/harness.js');

const kInstallTimeoutMs = 15 * 60 * 1000;
// Safety bound of one browser run; no test depends on how long a run takes.
const kRunTimeoutMs = 120000;

const kFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-dev-shm-usage',
];

function lastLines(text, count = 5) {
  return text.trim().split('\n').slice(-count).join('\n');
}

// Installs Debian's chromium package. Returns null on success, else why it failed.
function install() {
  if (typeof process.getuid !== 'function' || process.getuid() !== 0) {
    return 'chromium is not installed, and this test runs without the right to install it';
  }
  if (findProgram('apt-get') === null) return 'chromium is not installed, and there is no apt-get';
  const env = {...process.env, DEBIAN_FRONTEND: 'noninteractive'};
  for (const args of [['update'], ['install', '-y', '--no-install-recommends', 'chromium']]) {
    const result = childProcess.spawnSync('apt-get', args,
        {env, encoding: 'utf8', timeout: kInstallTimeoutMs, stdio: ['ignore', 'pipe', 'pipe']});
    if (result.status !== 0) {
      return `chromium is not installed, and apt-get ${args[0]} failed ` +
        `(${result.error?.message ?? `status ${result.status}`}): ` +
        lastLines(`${result.stdout}\n${result.stderr}`);
    }
  }
  return null;
}

// Runs Chromium on `url` with the common flags, a fresh profile and `extra` flags. Resolves to
// {status, signal, stdout, stderr}.
function run(url, extra) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-chromium-'));
  const args = [...kFlags, `--user-data-dir=${profile}`, ...extra, url];
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(findProgram('chromium'), args,
        {stdio: ['ignore', 'pipe', 'pipe'], detached: true});
    const stdout = [];
    const stderr = [];
    // Killed as a process group, so that none of the browser's helper processes outlives the run.
    const timer = setTimeout(() => process.kill(-child.pid, 'SIGKILL'), kRunTimeoutMs);
    child.stdout.on('data', (d) => stdout.push(d));
    child.stderr.on('data', (d) => stderr.push(d));
    child.on('error', (err) => {
      clearTimeout(timer);
      reject(err);
    });
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      fs.rmSync(profile, {recursive: true, force: true});
      resolve({
        status, signal,
        stdout: Buffer.concat(stdout).toString('utf8'),
        stderr: Buffer.concat(stderr).toString('utf8'),
      });
    });
  });
}

let checked = null;

// Resolves to null when Chromium is installed (installing it if need be) and renders a page, else
// to the reason why not. Checked once.
function unavailable() {
  checked ??= (async () => {
    if (findProgram('chromium') === null) {
      const failure = install();
      if (failure !== null) return failure;
      if (findProgram('chromium') === null) return 'chromium is not on PATH after installing it';
    }
    const probe = await run('data:text/html,<p id=probe>started</p>', ['--dump-dom']).catch(
        (err) => ({status: null, stdout: '', stderr: err.message}));
    if (!probe.stdout.includes('<p id="probe">started</p>')) {
      return `chromium does not start (status ${probe.status}): ${lastLines(probe.stderr)}`;
    }
    return null;
  })();
  return checked;
}

module.exports = {unavailable, run};

'use strict';
// Resource limits: deep nesting under a small stack, and an answer larger than the memory the
// process may have. Both must end with the fatal line and status 1, never with a crash.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const {test} = require('node:test');

const {useStandIn, fatalMessage, kBinary, kWine, programCommand, programEnv, urlLine} =
  require('./harness.js');

const shared = useStandIn();

// The sanitizers reserve far more address space than any limit here allows.
const kSanitized = /asan/.test(kBinary);

// A Windows program's stack and memory are set by Windows, not by ulimit.
const kNoUlimit = kWine ? 'the limits are set with ulimit, which a Windows program under wine ' +
  'does not keep to' : false;

// Runs the binary under `ulimit` settings, through the stand-in.
function runLimited(standin, limits) {
  const {file, args} = programCommand(['x']);
  return new Promise((resolve) => {
    const child = childProcess.spawn('/bin/bash',
        ['-c', `ulimit ${limits} && exec "$@"`, 'bash', file, ...args],
        {env: programEnv(standin.env()), stdio: ['ignore', 'pipe', 'pipe']});
    const stdout = [];
    const stderr = [];
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);  // a bound against a hang only
    child.stdout.on('data', (d) => stdout.push(d));
    child.stderr.on('data', (d) => stderr.push(d));
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({stdout: Buffer.concat(stdout), stderr: Buffer.concat(stderr).toString('latin1'),
        status, signal, timedOut: signal === 'SIGKILL'});
    });
  });
}

test('100000-deep nesting under a 256 KiB stack fails with the depth message', {skip: kNoUlimit},
    async () => {
  const {standin} = shared;
  standin.serve({body: `{"items":${'['.repeat(100000)}${']'.repeat(100000)}}`});
  const result = await runLimited(standin, '-s 256');
  assert.equal(fatalMessage(result), 'invalid character \'[\' exceeded max depth');
  assert.equal(result.stdout.toString('latin1'), urlLine('x'));
});

test('10000-deep nesting under a 256 KiB stack decodes', {skip: kNoUlimit}, async () => {
  const {standin} = shared;
  standin.serve({body: `{"ignored":${'['.repeat(9999)}${']'.repeat(9999)},"total_count":3}`});
  const result = await runLimited(standin, '-s 256');
  assert.equal(result.status, 0, result.stderr);
  assert.match(result.stdout.toString('latin1'), /<h1>3 issues<\/h1>/);
});

test('an answer larger than the memory allowed ends with the fatal line', {skip: kNoUlimit ||
    (kSanitized && 'sanitizer builds cannot run under an address-space limit')}, async () => {
  const {standin} = shared;
  const body = 'x'.repeat(150 * 1024 * 1024);
  standin.serve({body: `{"total_count":1,"items":[{"title":"t","body":"${body}"}]}`});
  const result = await runLimited(standin, '-v 250000');
  assert.match(fatalMessage(result), /out of memory/);
});

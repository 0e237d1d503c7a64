'use strict';
// Which root certificates a run trusts: the system's store unless SSL_CERT_FILE or SSL_CERT_DIR
// name others. The self-contained build carries its own default store path, so both builds run
// these.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {describe, test} = require('node:test');

const {useStandIn, runProgram, systemRootsUnavailable, fatalMessage, assertSuccess, urlLine,
  kPrefix, kOneIssueAnswer, kOneIssueReport} = require('./harness.js');

const shared = useStandIn();

// Returns a directory holding `caFile` under its subject-hash name, as OpenSSL looks roots up
// in a directory, and the text `bundle` (if given) as the bundle ca-certificates.crt.
function hashedDirectoryOf(caFile, bundle) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-roots-'));
  if (caFile) {
    const hash = childProcess.execFileSync('openssl', ['x509', '-hash', '-noout', '-in', caFile],
        {encoding: 'utf8'}).trim();
    fs.copyFileSync(caFile, path.join(dir, `${hash}.0`));
  }
  if (bundle) fs.writeFileSync(path.join(dir, 'ca-certificates.crt'), bundle);
  return dir;
}

describe('root certificates', () => {
  test('the system store does not hold the test CA: the server is refused', async () => {
    const {standin} = shared;
    standin.serve({json: kOneIssueAnswer});
    const result = await runProgram(['x'], {HTTPS_PROXY: standin.proxyUrl});
    const message = fatalMessage(result);
    assert.ok(message.startsWith(`Get "${kPrefix}x": `), message);
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
    assert.deepEqual(standin.requests, []);
  });

  const dirCases = [
    {name: 'SSL_CERT_DIR alone, holding the test CA', env: (dir) => ({SSL_CERT_DIR: dir})},
    {name: 'SSL_CERT_DIR with the test CA beside an SSL_CERT_FILE without it',
      env: (dir, standin) => ({SSL_CERT_DIR: dir, SSL_CERT_FILE: standin.untrustedCaFile})},
  ];
  for (const c of dirCases) {
    test(c.name, async () => {
      const {standin} = shared;
      const dir = hashedDirectoryOf(standin.caFile);
      try {
        standin.serve({json: kOneIssueAnswer});
        const result = await runProgram(['x'],
            {HTTPS_PROXY: standin.proxyUrl, ...c.env(dir, standin)});
        assertSuccess(result, urlLine('x') + kOneIssueReport);
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });
  }

  // The system's store is /etc/ssl/certs, as a bundle and as a directory of hash names; a run
  // sees a directory of ours there, in a mount namespace of its own.
  const systemCases = [
    // A bundle without a certificate fails a run that reads it.
    {name: 'the system directory\'s hash names are used; the bundle beside them is not read',
      store: (standin) => hashedDirectoryOf(standin.caFile, 'no certificate here\n')},
    {name: 'the system bundle where the directory has no hash names',
      store: (standin) => hashedDirectoryOf(null, fs.readFileSync(standin.caFile))},
  ];
  for (const c of systemCases) {
    test(c.name, async (t) => {
      const reason = await systemRootsUnavailable();
      if (reason !== null) {
        t.skip(reason);
        return;
      }
      const {standin} = shared;
      const dir = c.store(standin);
      try {
        standin.serve({json: kOneIssueAnswer});
        const result = await runProgram(['x'], {HTTPS_PROXY: standin.proxyUrl},
            {systemRoots: dir});
        assertSuccess(result, urlLine('x') + kOneIssueReport);
      } finally {
        fs.rmSync(dir, {recursive: true, force: true});
      }
    });
  }
});

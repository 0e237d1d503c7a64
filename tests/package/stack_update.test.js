'use strict';
// How tools/stack-update reads a Debian changelog (changelog_cves of tools/stack-sources.sh): the
// CVE names of the revisions after the pin, whatever the changelog skips or repeats.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {test} = require('node:test');

const kRepoRoot = path.resolve(__dirname, '..', '..');

// A changelog of three revisions after 1:2.0-1 and the pin's own entry, newest first.
const kChangelog = `zlib (1:2.0-1+deb13u2) trixie-security; urgency=high

  * Fix an overflow (CVE-2026-0002, CVE-2026-10001)
  * The same fix again, named twice: CVE-2026-0002

 -- Someone <someone@example.org>  Mon, 02 Nov 2026 10:00:00 +0000

zlib (1:2.0-1+deb13u1) trixie; urgency=medium

  * Import a point release without a named fix.

 -- Someone <someone@example.org>  Mon, 05 Oct 2026 10:00:00 +0000

zlib (1:2.0-1~deb13u3) trixie-security; urgency=medium

  * CVE-2026-0003 ("a long title
    that wraps")

 -- Someone <someone@example.org>  Mon, 07 Sep 2026 10:00:00 +0000

zlib (1:2.0-1~deb13u1) trixie; urgency=medium

  * The pin's own: CVE-2025-9999

 -- Someone <someone@example.org>  Mon, 03 Aug 2026 10:00:00 +0000
`;

function cvesSince(pinned) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-changelog-'));
  try {
    const changelog = path.join(dir, 'changelog');
    fs.writeFileSync(changelog, kChangelog);
    const run = childProcess.spawnSync('bash', ['-c',
      'set -euo pipefail; source tools/common.sh; cache_root=$1; source tools/stack-sources.sh; ' +
      'changelog_cves "$2" "$3"', 'test', dir, changelog, pinned],
    {cwd: kRepoRoot, encoding: 'utf8'});
    assert.equal(run.status, 0, run.stderr);
    return run.stdout.split('\n').filter((line) => line !== '');
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

test('the CVEs of the revisions after the pin, each once, in order', () => {
  const cases = [
    {pinned: '1:2.0-1~deb13u1', want: ['CVE-2026-0002', 'CVE-2026-0003', 'CVE-2026-10001']},
    // A pin that the changelog skips: the entries after it still count, those before do not.
    {pinned: '1:2.0-1~deb13u2', want: ['CVE-2026-0002', 'CVE-2026-0003', 'CVE-2026-10001']},
    {pinned: '1:2.0-1~deb13u3', want: ['CVE-2026-0002', 'CVE-2026-10001']},
    {pinned: '1:2.0-1+deb13u1', want: ['CVE-2026-0002', 'CVE-2026-10001']},
    {pinned: '1:2.0-1+deb13u2', want: []},
  ];
  for (const c of cases) assert.deepEqual(cvesSince(c.pinned), c.want, c.pinned);
});

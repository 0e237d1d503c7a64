'use strict';
// A DLL planted beside issue-report.exe is never loaded: the .exe imports at start only Windows'
// known DLLs, which the loader takes from the system folder whatever lies beside the program, and
// loads the rest (CRYPT32) on first use from the system folder alone. The planted crypt32.dll
// leaves a mark when it is loaded; wine is told to prefer a native crypt32.dll to its own, as
// Windows would take any file of that name that its search finds.
//
// Run by ctest in the windows build, which sets ISSUE_REPORT_EXE, ISSUE_REPORT_PLANTED_DLL,
// ISSUE_REPORT_TRUST_ROOT, ISSUE_REPORT_OBJDUMP, ISSUE_REPORT_WINE_EXEC and
// ISSUE_REPORT_WINEPREFIX.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');

const {kPrefix, kOneIssueAnswer, kOneIssueReport, assertSuccess, fatalMessage} =
  require('../e2e/harness.js');
const standinModule = require('../standin/standin.js');

const kEnv = process.env;
const kRunTimeoutMs = 60000;  // a safety bound against a hung run, not a measure

// Windows' known DLLs (the KnownDLLs key of Windows 10 and 11), and ntdll, which every process
// has: the loader takes these from the system folder alone.
const kKnownDlls = new Set(['advapi32', 'clbcatq', 'combase', 'comdlg32', 'coml2', 'difxapi',
  'gdi32', 'gdiplus', 'imagehlp', 'imm32', 'kernel32', 'msctf', 'msvcrt', 'normaliz', 'nsi',
  'ole32', 'oleaut32', 'psapi', 'rpcrt4', 'sechost', 'setupapi', 'shcore', 'shell32', 'shlwapi',
  'user32', 'wldap32', 'ws2_32', 'ntdll']);

// Runs `exe` under wine with `args`; with `planted`, preferring a native crypt32.dll to wine's own.
function runWindows(exe, args, {planted = true, extraEnv = {}} = {}) {
  const env = {...kEnv, ...(planted ? {WINEDLLOVERRIDES: 'crypt32=n,b'} : {}), ...extraEnv};
  for (const name of ['HTTPS_PROXY', 'https_proxy', 'NO_PROXY', 'no_proxy', 'SSL_CERT_FILE',
    'SSL_CERT_DIR']) {
    if (!(name in extraEnv)) delete env[name];
  }
  return new Promise((resolve, reject) => {
    childProcess.execFile(kEnv.ISSUE_REPORT_WINE_EXEC, [kEnv.ISSUE_REPORT_WINEPREFIX, exe, ...args],
        {env, encoding: 'buffer', timeout: kRunTimeoutMs, killSignal: 'SIGKILL'},
        (err, stdout, stderr) => {
          if (err && typeof err.code !== 'number' && !err.killed) return reject(err);
          resolve({stdout, stderr: stderr.toString('latin1'), status: err ? err.code : 0,
            timedOut: Boolean(err?.killed)});
        });
  });
}

test('the .exe imports at start only DLLs that Windows takes from the system folder', () => {
  const table = childProcess.execFileSync(kEnv.ISSUE_REPORT_OBJDUMP, ['-p', kEnv.ISSUE_REPORT_EXE],
      {encoding: 'latin1', maxBuffer: 64 << 20});
  const imported = [...table.matchAll(/^\s*DLL Name: (\S+)$/gm)]
      .map((m) => m[1].toLowerCase().replace(/\.dll$/, ''));
  assert.ok(imported.includes('kernel32'), `no import table read: ${imported}`);
  assert.deepEqual(imported.filter((name) => !kKnownDlls.has(name)), []);
});

describe('a crypt32.dll planted beside the .exe', () => {
  let dir = null;
  let exe = null;
  let standin = null;
  let trusted = null;  // null, or why the test CA could not be trusted
  // Whether the planted DLL has left its mark (its name's case is the loader's).
  const loaded = () => fs.readdirSync(dir).some((name) => /\.loaded$/i.test(name));

  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-planted-'));
    exe = path.join(dir, 'issue-report.exe');
    fs.copyFileSync(kEnv.ISSUE_REPORT_EXE, exe);
    fs.copyFileSync(kEnv.ISSUE_REPORT_PLANTED_DLL, path.join(dir, 'crypt32.dll'));
    // CAs with RSA keys, which wine's chain engine judges without fault (standin.js, start()).
    standin = await standinModule.start({caKey: 'rsa'});
    // The whole search below finds its roots in the system's store, through CRYPT32.
    const added = await runWindows(kEnv.ISSUE_REPORT_TRUST_ROOT, [`Z:${standin.caFile}`],
        {planted: false});
    trusted = added.status === 0 ? null :
      `the test CA cannot be trusted in the wine prefix: ${added.stderr.trim()}`;
  });
  after(async () => {
    await standin?.stop();
    if (dir) fs.rmSync(dir, {recursive: true, force: true});
  });

  test('is not loaded at start', async () => {
    const result = await runWindows(exe, ['repo:x/y', 'bad%4']);
    assert.equal(fatalMessage(result), 'invalid URL escape "%4"');
    assert.equal(loaded(), false, 'the planted crypt32.dll was loaded');
  });

  test('is not loaded when the certificate store is used; the system\'s CRYPT32 is',
      async (t) => {
        if (trusted !== null) return t.skip(trusted);
        standin.serve({json: kOneIssueAnswer});
        const result = await runWindows(exe, ['repo:example/widgets', 'per_page=1'],
            {extraEnv: {HTTPS_PROXY: standin.proxyUrl}});
        assertSuccess(result, `${kPrefix}repo:example/widgets&per_page=1\n${kOneIssueReport}`);
        assert.equal(loaded(), false, 'the planted crypt32.dll was loaded');
      });
});

'use strict';
// What Windows reads from issue-report.exe before and as it runs it: the header's fields (read
// with objdump), and, through Windows' own interfaces under wine, the activation context that
// its manifest makes and its version information (tests/windows/program_settings.cc). Wine
// starts a program whose manifest Windows would refuse; the activation context fails on it.
//
// The stack protector is checked on a program of its own that overruns a buffer
// (tests/windows/stack_overrun.cc).
//
// Run by ctest in the windows build, which sets ISSUE_REPORT_EXE, ISSUE_REPORT_PROGRAM_SETTINGS,
// ISSUE_REPORT_STACK_OVERRUN, ISSUE_REPORT_OBJDUMP, ISSUE_REPORT_WINE_EXEC (tools/wine-exec) and
// ISSUE_REPORT_WINEPREFIX.

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {describe, test} = require('node:test');

const kExe = process.env.ISSUE_REPORT_EXE;
const kRepoRoot = path.resolve(__dirname, '..', '..');

// The project's version, from the top CMakeLists.txt, and LICENSE's copyright line.
const kVersion = /project\(issue-report VERSION ([0-9.]+)/.exec(
    fs.readFileSync(path.join(kRepoRoot, 'CMakeLists.txt'), 'utf8'))[1];
const kCopyright = /^Copyright .*$/m.exec(
    fs.readFileSync(path.join(kRepoRoot, 'LICENSE'), 'utf8'))[0];

describe('issue-report.exe as Windows reads it', () => {
  test('the header: Windows 8 as system and subsystem, the image version, terminal server aware, ' +
      'a version and a manifest resource', () => {
    const dump = childProcess.execFileSync(process.env.ISSUE_REPORT_OBJDUMP, ['-p', kExe],
        {encoding: 'latin1', maxBuffer: 64 << 20});
    const field = (name) => new RegExp(`^${name}\\s+(\\S+)`, 'm').exec(dump)?.[1];
    const [major, minor] = kVersion.split('.');
    assert.deepEqual(
        ['MajorOSystemVersion', 'MinorOSystemVersion', 'MajorSubsystemVersion',
          'MinorSubsystemVersion', 'MajorImageVersion', 'MinorImageVersion'].map(field),
        ['6', '2', '6', '2', major, minor]);
    const characteristics = /^DllCharacteristics\s+\S+\n((?:\t+\S+\n)*)/m.exec(dump)[1];
    assert.deepEqual(characteristics.trim().split(/\s+/),
        ['HIGH_ENTROPY_VA', 'DYNAMIC_BASE', 'NX_COMPAT', 'TERMINAL_SERVICE_AWARE']);
    // The resource directory's types: RT_VERSION (16) and RT_MANIFEST (24).
    const types = [...dump.matchAll(/^\S+ {3}Entry: ID: (0x[0-9a-f]+),/gm)].map((m) => m[1]);
    assert.deepEqual(types, ['0x000010', '0x000018']);
  });

  test('the manifest\'s settings and the version information, through Windows\' interfaces',
      () => {
        const result = childProcess.spawnSync(process.env.ISSUE_REPORT_WINE_EXEC,
            [process.env.ISSUE_REPORT_WINEPREFIX, process.env.ISSUE_REPORT_PROGRAM_SETTINGS,
              `Z:${kExe}`], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
        const quad = `${kVersion}.0`;
        const want = [
          'requestedExecutionLevel: asInvoker',
          'uiAccess: false',
          'supportedOS: {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}', // Windows 8
          'supportedOS: {1f676c76-80e1-4239-95bb-83d0f6d0da78}', // Windows 8.1
          'supportedOS: {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}', // Windows 10 and 11
          'longPathAware: true',
          'activeCodePage: UTF-8',
          'heapType: (none)',
          `FILEVERSION: ${quad}`,
          `PRODUCTVERSION: ${quad}`,
          'FILEOS: 0x40004', // VOS_NT_WINDOWS32
          'FILETYPE: 0x1', // VFT_APP
          'Translation: 0x409, 1200', // US English, UTF-16
          'CompanyName: the issue-report authors',
          'FileDescription: GitHub issue search as HTML',
          `FileVersion: ${kVersion}`,
          'InternalName: issue-report',
          `LegalCopyright: ${kCopyright}`,
          'OriginalFilename: issue-report.exe',
          'ProductName: issue-report',
          `ProductVersion: ${kVersion}`,
        ];
        assert.deepEqual(result.stdout.replace(/\r/g, '').split('\n').filter(Boolean), want);
        assert.equal(result.status, 0, result.stderr);
      });

  // Windows' fast fail ends the process with STATUS_STACK_BUFFER_OVERRUN, 0xC0000409, which
  // wine passes on as its low byte.
  test('a buffer overrun on the stack ends the process through the stack protector', () => {
    const run = (args) => childProcess.spawnSync(process.env.ISSUE_REPORT_WINE_EXEC,
        [process.env.ISSUE_REPORT_WINEPREFIX, process.env.ISSUE_REPORT_STACK_OVERRUN, ...args],
        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
    const within = run([]);
    assert.deepEqual([within.status, within.stdout.replace(/\r/g, '')], [0, 'AAAA\n']);
    const over = run(['overrun']);
    assert.equal(over.status, 0xC0000409 & 0xFF, over.stderr);
  });
});

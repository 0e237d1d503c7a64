'use strict';
// End to end: issue-report against a bare `curl -s -o /dev/null` fetch of the same answer, through
// the same proxy, the same CA and the same URL, from the stand-in search service serving the
// 100-issue answer: once as h2 with gzip, once as plain http/1.1. The two run alternately, A B A B,
// and the figure is the median of the per-pair ratios (issue-report time / curl time), so that a
// change of machine load between pairs cancels out. Both write to /dev/null, as curl -o does.
// After each pair, issue-report runs once more with its standard output on a pipe, for the time
// from spawning it to the first byte there (the URL line), and /bin/echo with the URL for the
// floor of that time (spawning a program that writes a line at once); the figures are the
// medians. Then the peak resident memory of both (GNU time's maximum resident set size), and last
// the binary's size and the shared objects it loads.
//
//   node bench/e2e.js [--pairs N] [--bin PATH] [--curl PATH] [--compressed] [--system-store]
//
// With --system-store neither program is told the CA: both run in a mount namespace of their own
// whose /etc/ssl/certs is a copy of the system's store with the test CA added (to the bundle and
// under its hash name), so each reads the system's roots in its own default way, as a run against
// the real service does. Needs unshare(1) and the right to mount.
//
// The stand-in sends the h2 answer gzipped whatever the request asks; curl writes those bytes as
// they come unless --compressed is given, which makes it ask for gzip and inflate the body as
// issue-report does.
//
// Run through bench/e2e.sh, which builds first. Wall-clock times from spawn to exit, in ms.

const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const kRepoRoot = path.resolve(__dirname, '..');
const kAnswer = path.join(kRepoRoot, 'testdata', 'search_100.json');
const kStandIn = path.join(kRepoRoot, 'tests', 'standin', 'standin.js');
// The words give a URL without a space, which curl would refuse.
const kWords = ['repo:example/widgets', 'per_page=100'];
const kRunTimeoutMs = 60000;

function option(argv, name, fallback) {
  const i = argv.indexOf(name);
  return i < 0 ? fallback : argv[i + 1];
}

// Starts the stand-in as a program of its own with `scenario`; resolves to {info, stop}.
async function startStandIn(scenario, dir) {
  const readyFile = path.join(dir, `ready-${Date.now()}.json`);
  const child = childProcess.spawn(process.execPath,
      [kStandIn, '--control', '--scenario', JSON.stringify(scenario), '--ready-file', readyFile],
      {stdio: ['ignore', 'ignore', 'inherit']});
  const exited = new Promise((resolve) => child.on('exit', resolve));
  for (let i = 0; i < 300 && !fs.existsSync(readyFile); ++i) {
    if (child.exitCode !== null) throw new Error('the stand-in service did not start');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  if (!fs.existsSync(readyFile)) throw new Error('the stand-in service did not start in 30 s');
  const info = JSON.parse(fs.readFileSync(readyFile, 'utf8'));
  return {
    info,
    stop: async () => {
      child.kill('SIGTERM');
      await exited;
    },
  };
}

// Runs `file` once; resolves to {ms, firstByteMs, status, stderr, stdout}. Times are from just
// before the spawn to the exit (and to the first byte on standard output). Standard output goes
// to /dev/null unless `stdout` is 'pipe' (to time its first byte) or 'keep' (to read it too).
function timeRun(file, args, env, stdout = 'null') {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    let firstByte = null;
    const chunks = [];
    const child = childProcess.spawn(file, args,
        {env, stdio: ['ignore', stdout === 'null' ? 'ignore' : 'pipe', 'pipe']});
    const timer = setTimeout(() => child.kill('SIGKILL'), kRunTimeoutMs);
    child.stdout?.on('data', (chunk) => {
      if (firstByte === null) firstByte = process.hrtime.bigint();
      if (stdout === 'keep') chunks.push(chunk);
    });
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    child.on('error', reject);
    child.on('close', (status) => {
      const end = process.hrtime.bigint();
      clearTimeout(timer);
      resolve({
        ms: Number(end - start) / 1e6,
        firstByteMs: firstByte === null ? null : Number(firstByte - start) / 1e6,
        status,
        stderr,
        stdout: Buffer.concat(chunks).toString(),
      });
    });
  });
}

// Resolves to the median of kPeakRuns maximum resident set sizes of `file` in KiB, as
// `/usr/bin/time` reports them. (unshare and the shell exec the program, so with --system-store
// the figure is still the program's.)
const kPeakRuns = 5;
async function peakKiB(file, args, env) {
  const peaks = [];
  for (let i = 0; i < kPeakRuns; ++i) {
    const run = await timeRun('/usr/bin/time', ['-f', 'peak %M', file, ...args], env);
    const match = /peak (\d+)\s*$/.exec(run.stderr);
    if (run.status !== 0 || !match) throw new Error(`${file}: no peak memory: ${run.stderr}`);
    peaks.push(Number(match[1]));
  }
  return median(peaks);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function getJSON(url) {
  const response = await fetch(url);
  return response.json();
}

// Returns a copy of the system's certificate store, /etc/ssl/certs, with `caFile` added to its
// bundle and under its subject-hash name.
function systemStoreWith(caFile, dir) {
  const store = fs.mkdtempSync(path.join(dir, 'certs-'));
  childProcess.execFileSync('cp', ['-a', '/etc/ssl/certs/.', store]);
  const ca = fs.readFileSync(caFile);
  fs.appendFileSync(path.join(store, 'ca-certificates.crt'), ca);
  const hash = childProcess.execFileSync('openssl', ['x509', '-hash', '-noout', '-in', caFile],
      {encoding: 'utf8'}).trim();
  let n = 0;
  while (fs.existsSync(path.join(store, `${hash}.${n}`))) ++n;
  fs.writeFileSync(path.join(store, `${hash}.${n}`), ca);
  return store;
}

// The command that runs `file` with `args` seeing `store` as /etc/ssl/certs.
function inStore(store, file, args) {
  return ['unshare', ['--mount', '--propagation', 'private', '--', '/bin/sh', '-c',
    'mount --bind "$0" /etc/ssl/certs && exec "$@"', store, file, ...args]];
}

// Measures one protocol; returns its figures.
async function measure(protocol, scenario, options, dir) {
  const standin = await startStandIn(scenario, dir);
  try {
    const {proxyUrl, caFile, controlUrl} = standin.info;
    const store = options.systemStore ? systemStoreWith(caFile, dir) : null;
    const programEnv = store ? {HTTPS_PROXY: proxyUrl} : {HTTPS_PROXY: proxyUrl, SSL_CERT_FILE: caFile};
    const command = (file, args) => (store ? inStore(store, file, args) : [file, args]);
    const program = (stdout) => timeRun(...command(options.bin, kWords), programEnv, stdout);

    // One untimed run of each: checks that both work, and takes the URL from the program.
    const check = await program('keep');
    if (check.status !== 0 || !check.stdout.includes('</table>')) {
      throw new Error(`${protocol}: issue-report failed (status ${check.status}): ${check.stderr}`);
    }
    const url = check.stdout.slice(0, check.stdout.indexOf('\n'));
    const curlArgs = ['-q', '-s', '-o', '/dev/null', '--proxy', proxyUrl,
      ...(store ? [] : ['--cacert', caFile]), ...(options.compressed ? ['--compressed'] : []), url];
    const curl = () => timeRun(...command(options.curl, curlArgs), {});
    const curlCheck = await curl();
    if (curlCheck.status !== 0) throw new Error(`${protocol}: curl failed: ${curlCheck.status}`);

    const ratios = [];
    const programMs = [];
    const curlMs = [];
    const urlLineMs = [];
    const echoMs = [];
    for (let i = 0; i < options.pairs; ++i) {
      const a = await program();
      const b = await curl();
      const c = await program('pipe');
      if (a.status !== 0 || b.status !== 0 || c.status !== 0) {
        throw new Error(`${protocol}: round ${i}: statuses ${a.status}, ${b.status} and ` +
            `${c.status}: ${a.stderr}${c.stderr}`);
      }
      ratios.push(a.ms / b.ms);
      programMs.push(a.ms);
      curlMs.push(b.ms);
      urlLineMs.push(c.firstByteMs);
      // The floor of that figure: spawning a program that writes one line at once.
      const d = await timeRun('/bin/echo', [url], {}, 'pipe');
      echoMs.push(d.firstByteMs);
    }

    // Every request must have gone as intended: 2 + 3 * pairs, all of this protocol.
    const {requests} = await getJSON(`${controlUrl}/requests`);
    const wrong = requests.filter((r) => r.protocol !== protocol).length;
    if (requests.length !== 2 + 3 * options.pairs || wrong !== 0) {
      throw new Error(`${protocol}: ${requests.length} requests seen, ${wrong} not ${protocol}`);
    }
    // Peak resident memory, after the timed runs so that /usr/bin/time does not slow them.
    const programPeak = await peakKiB(...command(options.bin, kWords), programEnv);
    const curlPeak = await peakKiB(...command(options.curl, curlArgs), {});
    return {
      protocol, url, pairs: options.pairs, programPeak, curlPeak,
      medianRatio: median(ratios), minRatio: Math.min(...ratios), maxRatio: Math.max(...ratios),
      programMs: median(programMs), curlMs: median(curlMs), urlLineMs: median(urlLineMs),
      echoMs: median(echoMs),
    };
  } finally {
    await standin.stop();
  }
}

function strippedSize(file, dir) {
  const copy = path.join(dir, 'stripped');
  childProcess.execFileSync('strip', ['-o', copy, file]);
  return fs.statSync(copy).size;
}

async function main(argv) {
  const options = {
    pairs: Number(option(argv, '--pairs', '30')),
    bin: path.resolve(option(argv, '--bin',
        path.join(kRepoRoot, 'build', 'release', 'app', 'issue-report'))),
    curl: option(argv, '--curl', '/usr/bin/curl'),
    compressed: argv.includes('--compressed'),
    systemStore: argv.includes('--system-store'),
  };
  if (!(options.pairs >= 1)) throw new Error('--pairs wants a positive count');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-e2e-bench-'));
  try {
    // Compressed once here, so that the stand-in does not gzip the answer for every request.
    const gzipped = path.join(dir, 'search_100.json.gz');
    fs.writeFileSync(gzipped, zlib.gzipSync(fs.readFileSync(kAnswer)));
    const json = ['Content-Type', 'application/json; charset=utf-8'];
    const scenarios = [
      ['h2', {alpn: 'h2', bodyFile: gzipped, headers: [json, ['Content-Encoding', 'gzip']]}],
      ['http/1.1', {alpn: 'http/1.1', bodyFile: kAnswer, headers: [json]}],
    ];
    console.log(`load average before: ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
    console.log(`answer: ${fs.statSync(kAnswer).size} bytes, ${fs.statSync(gzipped).size} gzipped`);
    const results = [];
    for (const [protocol, scenario] of scenarios) {
      results.push(await measure(protocol, scenario, options, dir));
    }
    console.log(`URL: ${results[0].url}`);
    console.log(`curl: ${options.curl}${options.compressed ? ' --compressed' : ''}`);
    console.log(`roots: ${options.systemStore ? 'the system store with the test CA added, ' +
        'in each program\'s default way' : 'the test CA alone (SSL_CERT_FILE, --cacert)'}`);
    console.log('medians of wall-clock times from spawn to exit (to the URL line), ms');
    console.log('protocol   pairs  issue-report ms  curl ms  ratio median (min-max)  URL line ms' +
        '  echo ms');
    for (const r of results) {
      console.log(`${r.protocol.padEnd(9)}  ${String(r.pairs).padStart(5)}  ` +
          `${r.programMs.toFixed(2).padStart(15)}  ${r.curlMs.toFixed(2).padStart(7)}  ` +
          `${r.medianRatio.toFixed(3).padStart(12)} (${r.minRatio.toFixed(2)}-` +
          `${r.maxRatio.toFixed(2)})  ${r.urlLineMs.toFixed(2).padStart(11)}  ` +
          `${r.echoMs.toFixed(2).padStart(7)}`);
    }
    console.log(`peak resident memory (median of ${kPeakRuns} runs under /usr/bin/time), KiB:`);
    for (const r of results) {
      console.log(`  ${r.protocol.padEnd(9)}  issue-report ${r.programPeak}  curl ${r.curlPeak}`);
    }
    console.log(`binary: ${options.bin}: ${fs.statSync(options.bin).size} bytes, ` +
        `${strippedSize(options.bin, dir)} stripped`);
    const objects = childProcess.execFileSync('ldd', [options.bin], {encoding: 'utf8'})
        .split('\n').map((line) => line.trim().split(' ')[0]).filter((name) => name);
    console.log(`shared objects (ldd): ${objects.join(' ')}`);
    console.log(`load average after: ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

main(process.argv.slice(2)).catch((err) => {
  console.error(`e2e bench: ${err.message}`);
  process.exit(1);
});

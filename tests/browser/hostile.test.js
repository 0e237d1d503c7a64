'use strict';
// The report in a real browser: the program's output for a hostile answer and for the realistic
// one, opened in headless Chromium and read back from the DOM. Every row is there, every cell
// shows the stored value as text, no script of the answer's ran, and every link keeps to http,
// https or mailto. Also leaves a screenshot of the realistic report in build/artifacts/report.png.
//
// Chromium is Debian's package; when it is missing it is installed with apt-get, and when it cannot
// be had or does not start, the tests are skipped with the reason.
//
// Run: node --test tests/browser/   (ISSUE_REPORT_BIN names the binary, as for tests/e2e)

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before, describe, test} = require('node:test');

const {kRepoRoot, useStandIn, runThrough} = require('../e2e/harness.js');
const render = require('../e2e/golden/render.js');
const hostile = require('../e2e/golden/hostile.js');
const chromium = require('./chromium.js');

const shared = useStandIn();

const kTitle = 'issue report';
const kScreenshot = path.join(kRepoRoot, 'build', 'artifacts', 'report.png');
const kAnswerFile = path.join(kRepoRoot, 'testdata', 'search_100.json');

// The report is a fragment without a character set; the page that shows it declares UTF-8, as a
// page that embeds it would.
const kPageHead = `<!DOCTYPE html>\n<meta charset="utf-8">\n<title>${kTitle}</title>\n`;

// Runs once the page and its images have loaded and any handler that an injected element set up
// had its turn; writes what it finds into the page, URI-encoded so that it comes out of the
// serialised DOM as plain ASCII. It is the only script the page should ever hold.
const kChecker = `<script id="checker">
addEventListener('load', () => setTimeout(() => {
  const tagOf = (e) => e.tagName.toLowerCase();
  const cellOf = (cell) => ({
    tag: tagOf(cell),
    text: cell.textContent,
    children: [...cell.children].map(tagOf),
    links: [...cell.querySelectorAll('a')]
        .map((a) => ({text: a.textContent, href: a.getAttribute('href')})),
  });
  const rows = [...document.querySelectorAll('tr')].slice(1).map((tr) => [...tr.children].map(cellOf));
  const findings = {
    title: document.title,
    headings: [...document.querySelectorAll('h1')].map((h) => h.textContent),
    header: [...(document.querySelector('tr')?.children ?? [])].map((th) => th.textContent),
    tags: [...new Set([...document.querySelectorAll('body *')].map(tagOf))].sort(),
    scripts: [...document.scripts].map((s) => s.id),
    handlers: [...document.querySelectorAll('*')].flatMap((e) => [...e.attributes]
        .filter((a) => a.name.toLowerCase().startsWith('on')).map((a) => a.name)),
    marker: typeof window.pwned,
    rows,
  };
  const out = document.createElement('pre');
  out.id = 'findings';
  out.textContent = encodeURIComponent(JSON.stringify(findings));
  document.body.append(out);
}, 200));
</script>
`;

let workDir;
before(() => {
  workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-browser-'));
});
after(() => fs.rmSync(workDir, {recursive: true, force: true}));

// Skips the test, with the reason, when Chromium cannot be had; returns whether it can.
async function needChromium(t) {
  const reason = await chromium.unavailable();
  if (reason !== null) t.skip(reason);
  return reason === null;
}

// Runs the program on `body` and returns its report: standard output less the URL line.
async function reportFor(body, scenario = {}) {
  const {standin} = shared;
  standin.serve({body, ...scenario});
  const result = await runThrough(standin, ['x']);
  assert.equal(result.timedOut, false, 'the program did not finish');
  assert.equal(result.stderr, '');
  assert.equal(result.status, 0);
  const stdout = result.stdout;
  return stdout.subarray(stdout.indexOf(0x0a) + 1);
}

// Writes the page for a report and returns its file URL.
function writePage(name, report, withChecker) {
  const file = path.join(workDir, `${name}.html`);
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from(kPageHead), report, Buffer.from(withChecker ? kChecker : ''),
  ]));
  return `file://${file}`;
}

// What a text value shows as in the page: its bytes as UTF-8, a NUL as U+FFFD.
function shown(value) {
  return render.escapeHTMLText(value).toString('utf8')
      .replace(/&#34;/g, '"').replace(/&#39;/g, '\'').replace(/&#43;/g, '+')
      .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
}

// The href attribute that a link target shows as in the DOM: filtered and normalised.
function hrefOf(value) {
  return render.normalizeURL(render.filterURL(value)).toString('latin1');
}

// The rows the page should hold, in the form that the checker reports them.
function expectedRows(result) {
  const expectedCell = ({text, link, afterLink = ''}) => {
    if (link === undefined) return {tag: 'td', text: shown(text), children: [], links: []};
    return {
      tag: 'td', text: shown(text) + afterLink, children: ['a'],
      links: [{text: shown(text), href: hrefOf(link)}],
    };
  };
  return result.items.map((issue) => render.rowCells(issue).map(expectedCell));
}

// A link's scheme, judged on its own attribute: the report is meant for a page served over http
// or https, so a relative link takes that page's scheme, as it does against this base.
function schemeOf(href) {
  return new URL(href, 'https://page.invalid/report').protocol;
}

describe('the report in headless Chromium', () => {
  const cases = [
    {name: 'a hostile answer', body: () => hostile.answerBytes(),
      result: () => hostile.storedResult()},
    {name: 'the realistic answer of 100 issues', body: () => fs.readFileSync(kAnswerFile),
      result: () => render.resultOfAnswer(JSON.parse(fs.readFileSync(kAnswerFile, 'utf8')))},
  ];
  for (const c of cases) {
    test(`${c.name}: the DOM holds every value as text, no script ran`, {timeout: 20 * 60 * 1000},
        async (t) => {
          if (!await needChromium(t)) return;
          const expected = c.result();
          const url = writePage('checked', await reportFor(c.body()), true);
          const browser = await chromium.run(url, ['--virtual-time-budget=5000', '--dump-dom']);
          const match = /<pre id="findings">([^<]*)<\/pre>/.exec(browser.stdout);
          assert.ok(match, 'the checker left no findings: it did not run, or the report ' +
            `swallowed it (status ${browser.status}): ${browser.stderr.slice(-2000)}`);
          const findings = JSON.parse(decodeURIComponent(match[1]));

          assert.equal(findings.title, kTitle, 'a script set the document title');
          assert.equal(findings.marker, 'undefined');
          assert.deepEqual(findings.scripts, ['checker']);
          assert.deepEqual(findings.handlers, []);
          const tags = ['a', 'h1', 'script', 'table', 'tbody', 'td', 'th', 'tr'];
          assert.deepEqual(findings.tags, tags);
          assert.deepEqual(findings.headings, [`${expected.totalCount} issues`]);
          assert.deepEqual(findings.header, ['#', 'State', 'User', 'Title']);
          assert.equal(findings.rows.length, expected.items.length);
          assert.deepEqual(findings.rows, expectedRows(expected));
          const schemes = findings.rows.flatMap((row) => row.flatMap((cell) => cell.links))
              .map((link) => schemeOf(link.href));
          assert.deepEqual(schemes.filter((s) => !['http:', 'https:', 'mailto:'].includes(s)), []);
        });
  }

  test('a screenshot of the realistic report', {timeout: 20 * 60 * 1000}, async (t) => {
    if (!await needChromium(t)) return;
    const url = writePage('report', await reportFor(fs.readFileSync(kAnswerFile)), false);
    fs.mkdirSync(path.dirname(kScreenshot), {recursive: true});
    fs.rmSync(kScreenshot, {force: true});
    const browser = await chromium.run(url,
        ['--hide-scrollbars', '--window-size=1280,2450', `--screenshot=${kScreenshot}`]);
    assert.ok(fs.existsSync(kScreenshot),
        `no screenshot (status ${browser.status}): ${browser.stderr.slice(-2000)}`);
    const png = fs.readFileSync(kScreenshot);
    assert.ok(png.subarray(0, 8).equals(Buffer.from('\x89PNG\r\n\x1a\n', 'latin1')), 'not a PNG');
    t.diagnostic(`screenshot: ${kScreenshot}`);
  });
});

'use strict';
// A second renderer of the issue list report, written in JavaScript from the report's layout and
// its two escaping rules, without the program's code: the end-to-end tests compare the program's
// output with this one's (differential testing), and it makes the checked-in expected output.
//
// To regenerate tests/e2e/golden/search_100.out, the program's whole standard output for the words
// "is:open per_page=100" over testdata/search_100.json (the URL line, then the report), after a
// deliberate change of the answer or of the report:
//
//   node tests/e2e/golden/render.js testdata/search_100.json is:open per_page=100 \
//       > tests/e2e/golden/search_100.out
//
// Values are handled as the program stores them: texts as bytes (Buffers), integers as BigInts.

const fs = require('node:fs');

const kEndpointPrefix = 'https://api.github.com/search/issues?q=';

// What a link target whose scheme is refused becomes: a number sign and the program's marker word.
const kUnsafeURL = Buffer.from('#blockedlink');

// ---- Values to text.

function textOfValue(value) {
  if (typeof value === 'bigint') return Buffer.from(value.toString(10));
  if (Buffer.isBuffer(value)) return value;
  throw new TypeError(`not a stored value: ${typeof value}`);
}

// ---- Text content: seven bytes replaced wherever they occur, every other byte copied.

const kTextReplacements = new Map([
  [0x00, Buffer.from([0xef, 0xbf, 0xbd])],
  [0x22, Buffer.from('&#34;')],
  [0x26, Buffer.from('&amp;')],
  [0x27, Buffer.from('&#39;')],
  [0x2b, Buffer.from('&#43;')],
  [0x3c, Buffer.from('&lt;')],
  [0x3e, Buffer.from('&gt;')],
]);

function escapeHTMLText(value) {
  const parts = [];
  for (const byte of textOfValue(value)) {
    parts.push(kTextReplacements.get(byte) ?? Buffer.from([byte]));
  }
  return Buffer.concat(parts);
}

// ---- Link targets: the scheme filter, byte normalisation, then the text table.

// Whether a scheme is http, https or mailto under Unicode simple case folding, which is how a
// regular expression with the flags i and u compares characters (so "HTTPS" passes, and so does a
// scheme that folds to one of the three through U+017F or U+212A).
function isSafeScheme(scheme) {
  const text = scheme.toString('utf8');
  if (!Buffer.from(text, 'utf8').equals(scheme)) return false;  // not valid UTF-8: no match
  return /^(?:https?|mailto)$/iu.test(text);
}

function filterURL(text) {
  const colon = text.indexOf(0x3a);
  if (colon < 0) return text;
  const scheme = text.subarray(0, colon);
  if (scheme.includes(0x2f)) return text;
  return isSafeScheme(scheme) ? text : kUnsafeURL;
}

const kCopiedURLBytes = new Set(Buffer.from(
    'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!#$&*+,/:;=?@[]'));

function isHexDigit(byte) {
  return byte !== undefined && /^[0-9a-fA-F]$/.test(String.fromCharCode(byte));
}

function normalizeURL(text) {
  const out = [];
  for (let i = 0; i < text.length; i++) {
    const byte = text[i];
    const validEscape = byte === 0x25 && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
    if (kCopiedURLBytes.has(byte) || validEscape) {
      out.push(Buffer.from([byte]));
    } else {
      out.push(Buffer.from(`%${byte.toString(16).padStart(2, '0')}`));
    }
  }
  return Buffer.concat(out);
}

function escapeURLAttr(value) {
  return escapeHTMLText(normalizeURL(filterURL(textOfValue(value))));
}

// ---- The report: the head, a row for each issue, the tail.

const kColumnTitles = ['#', 'State', 'User', 'Title'];

// The cells of an issue's row, in order: each a value shown as text; `link`, the value the text
// links to; `afterLink`, what follows the link inside the cell.
function rowCells(issue) {
  return [
    {text: issue.number, link: issue.htmlURL},
    {text: issue.state},
    {text: issue.user.login, link: issue.user.htmlURL, afterLink: '\n'},
    {text: issue.title, link: issue.htmlURL},
  ];
}

const kTail = '\n</table>\n';

// Joins literal texts (latin1 strings) and escaped values (Buffers).
function joined(parts) {
  return Buffer.concat(parts.map((part) => Buffer.isBuffer(part) ? part : Buffer.from(part, 'latin1')));
}

function renderHead(totalCount) {
  return joined([
    '<h1>', escapeHTMLText(totalCount), ' issues</h1>\n<table>\n<tr style=\'text-align: left\'>\n',
    ...kColumnTitles.map((title) => `\t<th>${title}</th>\n`),
    '</tr>\n',
  ]);
}

function renderCell(cell) {
  if (cell.link === undefined) return joined(['\t<td>', escapeHTMLText(cell.text), '</td>\n']);
  return joined([
    '\t<td><a href=\'', escapeURLAttr(cell.link), '\'>', escapeHTMLText(cell.text), '</a>',
    cell.afterLink ?? '', '</td>\n',
  ]);
}

function renderRow(issue) {
  if (issue === null) throw new Error('an absent item: the program fails there');
  return joined(['\n<tr>\n', ...rowCells(issue).map(renderCell), '</tr>\n']);
}

function renderReport(result) {
  return joined([renderHead(result.totalCount), ...result.items.map(renderRow), kTail]);
}

// The URL line for the search words: joined with "&", then decoded as a query component.
function urlLine(words) {
  const query = Buffer.from(words.join('&'), 'utf8');
  const decoded = [];
  for (let i = 0; i < query.length; i++) {
    if (query[i] === 0x25) {
      if (!isHexDigit(query[i + 1]) || !isHexDigit(query[i + 2])) {
        throw new Error('a malformed escape: the program writes no URL line');
      }
      decoded.push(parseInt(query.subarray(i + 1, i + 3).toString('latin1'), 16));
      i += 2;
    } else {
      decoded.push(query[i] === 0x2b ? 0x20 : query[i]);
    }
  }
  return Buffer.concat([Buffer.from(kEndpointPrefix), Buffer.from(decoded), Buffer.from('\n')]);
}

// ---- From a parsed answer (valid UTF-8, members named exactly, integers within 2^53) to the
// stored result; absent members and null give empty texts and zero.

function storedInteger(value) {
  if (value === undefined || value === null) return 0n;
  if (!Number.isSafeInteger(value)) throw new Error(`not an integer this reader keeps: ${value}`);
  return BigInt(value);
}

// Whether a string holds no lone surrogate, so that it has a UTF-8 form: encoding turns a lone
// one into U+FFFD, and the text then differs when decoded again.
function isWellFormed(value) {
  return Buffer.from(value, 'utf8').toString('utf8') === value;
}

function storedText(value) {
  if (value === undefined || value === null) return Buffer.alloc(0);
  if (typeof value !== 'string' || !isWellFormed(value)) {
    throw new Error(`not a text this reader keeps: ${JSON.stringify(value)}`);
  }
  return Buffer.from(value, 'utf8');
}

function resultOfAnswer(answer) {
  return {
    totalCount: storedInteger(answer.total_count),
    items: (answer.items ?? []).map((item) => item === null ? null : {
      number: storedInteger(item.number),
      htmlURL: storedText(item.html_url),
      title: storedText(item.title),
      state: storedText(item.state),
      user: {login: storedText(item.user?.login), htmlURL: storedText(item.user?.html_url)},
    }),
  };
}

module.exports = {
  kUnsafeURL, escapeHTMLText, filterURL, normalizeURL, escapeURLAttr, rowCells, kTail, renderHead,
  renderReport, urlLine, resultOfAnswer,
};

if (require.main === module) {
  const [answerFile, ...words] = process.argv.slice(2);
  if (answerFile === undefined) {
    process.stderr.write('usage: node render.js ANSWER.json [WORD...] > EXPECTED.out\n');
    process.exit(2);
  }
  const result = resultOfAnswer(JSON.parse(fs.readFileSync(answerFile, 'utf8')));
  process.stdout.write(Buffer.concat([urlLine(words), renderReport(result)]));
}

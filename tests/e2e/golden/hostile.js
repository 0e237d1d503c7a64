'use strict';
// A hostile answer: values that try to leave their place in the report's markup or to run script,
// links with refused schemes, NUL bytes, invalid UTF-8, a \u escape of a lone surrogate, and the
// extreme integers. The report test compares the program's output for it with the second
// renderer's; the browser test opens that output and reads it back from the DOM.
//
// Each text is given as the bytes of its JSON string (written into the answer with only the double
// quote, the backslash and the control bytes escaped), or as a JSON string literal of its own where
// the escape is the point. What the program stores for a text is those bytes with every byte that
// does not begin a well-formed UTF-8 sequence replaced by U+FFFD, one replacement per byte.

// Bytes from pieces: strings (taken as UTF-8) and arrays of byte values.
function bytes(...pieces) {
  return Buffer.concat(pieces.map((p) => Buffer.isBuffer(p) ? p
    : typeof p === 'string' ? Buffer.from(p, 'utf8') : Buffer.from(p)));
}

// A text given as a JSON string literal, with the bytes that decoding it stores.
function literal(json, stored) {
  return {json, stored: bytes(stored)};
}

const kTotalCount = -7n;

// `undefined` members are left out of the answer; `user: null` is written as null.
const kItems = [
  {
    number: 1n, state: '<script>window.pwned=1</script>',
    title: '<script>document.title=\'pwned\'</script>',
    html_url: 'javascript:document.title="pwned"',
    user: {login: '<b>mallory</b>', html_url: 'JaVaScRiPt:document.title=1'},
  },
  {
    number: -42n, state: '<i>closed</i>',
    title: '<img src=x onerror="document.title=\'pwned\'">',
    html_url: 'data:text/html;base64,PHNjcmlwdD5kb2N1bWVudC50aXRsZT0xPC9zY3JpcHQ+',
    user: {
      login: '"><svg onload="document.title=\'pwned\'">', html_url: 'vbscript:msgbox("pwned")',
    },
  },
  {
    number: 9223372036854775807n,
    state: '<script>document.body.append(document.createElement(\'pwned\'))</script>',
    title: '\' onmouseover=\'document.title=1\' x=\'',
    html_url: 'https://github.com/a/b/issues/3\' onclick=\'document.title=1',
    user: {
      login: 'o\'brien & <co>',
      html_url: 'https://github.com/"><script>document.title=1</script>',
    },
  },
  {
    number: -9223372036854775808n, state: '</td></tr></table>',
    title: '</a></td></tr></table><plaintext>',
    html_url: ' javascript:document.title=1',
    user: {login: '<!-- ', html_url: 'java\tscript:document.title=1'},
  },
  {
    number: 0n, state: '\0',
    title: 'nul\0in\0title',
    html_url: 'https://github.com/\0x',
    user: {login: '\0<script>document.title=1</script>', html_url: '\0javascript:document.title=1'},
  },
  {
    number: 6n, state: bytes([0x80]),
    title: bytes('bad ', [0xff], ' ', [0xc0, 0xaf], ' ', [0xed, 0xa0, 0x80], ' ', [0xe2, 0x82], '<',
        [0xf4, 0x90, 0x80, 0x80]),
    html_url: bytes('https://github.com/', [0xff], '/é'),
    user: {login: bytes([0xfe], 'x'), html_url: 'mailto:someone@example.com'},
  },
  {
    number: 7n, state: 'open',
    title: literal('"\\ud83d\\ude00 \\ud800 \\udc00x \\u003cb\\u003e"', '😀 \uFFFD \uFFFDx <b>'),
    html_url: 'HTTPS://GitHub.com/ok?a=1&b=2+3%2F%zz',
    user: {login: 'a+b &amp; &lt;', html_url: 'httpſ://github.com/long-s'},
  },
  {
    number: 8n, state: '\x01\x1f\x7f',
    title: 'two\nlines\tand a tab, \uFFFE and \u2028',
    html_url: '//github.com/no-scheme',
    user: null,
  },
  {},
];

// ---- The answer's bytes.

function jsonText(value) {
  if (value.json !== undefined) return Buffer.from(value.json, 'latin1');
  const out = [0x22];
  for (const byte of bytes(value)) {
    if (byte === 0x22 || byte === 0x5c) out.push(0x5c, byte);
    else if (byte < 0x20) out.push(...Buffer.from(`\\u${byte.toString(16).padStart(4, '0')}`));
    else out.push(byte);
  }
  out.push(0x22);
  return Buffer.from(out);
}

function objectText(object) {
  const members = Object.entries(object).filter(([, v]) => v !== undefined).map(([key, value]) => {
    let text;
    if (value === null) text = Buffer.from('null');
    else if (typeof value === 'bigint') text = Buffer.from(value.toString());
    else if (typeof value === 'object' && !Buffer.isBuffer(value) && value.json === undefined) {
      text = objectText(value);
    } else {
      text = jsonText(value);
    }
    return Buffer.concat([Buffer.from(`"${key}":`), text]);
  });
  const parts = [Buffer.from('{')];
  members.forEach((m, i) => parts.push(...(i === 0 ? [m] : [Buffer.from(','), m])));
  parts.push(Buffer.from('}'));
  return Buffer.concat(parts);
}

// The answer as the stand-in sends it.
function answerBytes() {
  const items = kItems.map(objectText);
  const parts = [Buffer.from(`{"total_count":${kTotalCount},"incomplete_results":false,"items":[`)];
  items.forEach((item, i) => parts.push(...(i === 0 ? [item] : [Buffer.from(','), item])));
  parts.push(Buffer.from(']}'));
  return Buffer.concat(parts);
}

// ---- What the program stores for it.

// Whether a well-formed UTF-8 sequence of `length` bytes starts at text[i].
function wellFormedAt(text, i) {
  const b = (k) => text[i + k];
  const tail = (k) => b(k) !== undefined && b(k) >= 0x80 && b(k) <= 0xbf;
  const lead = b(0);
  if (lead <= 0x7f) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return tail(1) ? 2 : 0;
  const second = (lo, hi) => b(1) !== undefined && b(1) >= lo && b(1) <= hi;
  if (lead >= 0xe0 && lead <= 0xef) {
    const ok = lead === 0xe0 ? second(0xa0, 0xbf) : lead === 0xed ? second(0x80, 0x9f) : tail(1);
    return ok && tail(2) ? 3 : 0;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    const ok = lead === 0xf0 ? second(0x90, 0xbf) : lead === 0xf4 ? second(0x80, 0x8f) : tail(1);
    return ok && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

function storedText(value) {
  if (value === undefined || value === null) return Buffer.alloc(0);
  if (value.stored !== undefined) return value.stored;
  const text = bytes(value);
  const out = [];
  for (let i = 0; i < text.length;) {
    const length = wellFormedAt(text, i);
    if (length === 0) {
      out.push(Buffer.from('\uFFFD'));
      i += 1;
    } else {
      out.push(text.subarray(i, i + length));
      i += length;
    }
  }
  return Buffer.concat(out);
}

// The stored result, in the form that render.js takes.
function storedResult() {
  return {
    totalCount: kTotalCount,
    items: kItems.map((item) => ({
      number: item.number ?? 0n,
      htmlURL: storedText(item.html_url),
      title: storedText(item.title),
      state: storedText(item.state),
      user: {login: storedText(item.user?.login), htmlURL: storedText(item.user?.html_url)},
    })),
  };
}

module.exports = {answerBytes, storedResult};

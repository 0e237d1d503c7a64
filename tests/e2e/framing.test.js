'use strict';
// Servers that break the framing rules of HTTP/2, frame by frame (the stand-in's frame scripts),
// and of HTTP/1.1 (bodies cut off without TLS's close_notify, broken chunk sizes, transfer
// codings). Each case pins the whole message, which is the same with every libcurl where the
// protocol allows one outcome; where a libcurl hides what happened, the case says which one it
// holds for.

const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const {describe, test} = require('node:test');

const {
  useStandIn, runThrough, fatalMessage, assertSuccess, urlLine, linkedCurl, kPrefix,
  kOneIssueAnswer, kOneIssueReport,
} = require('./harness.js');

const shared = useStandIn();

const kAnswer = JSON.stringify(kOneIssueAnswer);
const kLength = Buffer.byteLength(kAnswer);
const kPart = kAnswer.slice(0, 60);  // inside the value
const kGet = `Get "${kPrefix}x": `;
const REPORT = Symbol('the whole report');

// The outcome with the libcurl at hand: `expected`, or the one for this libcurl when it is
// {before8, since8}. Returns [the outcome, the test name's note of the libcurl it holds for].
function outcomeFor(expected) {
  if (expected === REPORT || typeof expected === 'string') return [expected, ''];
  const {version, before8} = linkedCurl();
  return [before8 ? expected.before8 : expected.since8, ` (as libcurl ${version} reports it)`];
}

async function checkRun(scenario, expected) {
  const {standin} = shared;
  standin.serve(scenario);
  const result = await runThrough(standin, ['x']);
  if (expected === REPORT) {
    assertSuccess(result, urlLine('x') + kOneIssueReport);
  } else {
    assert.equal(fatalMessage(result), expected);
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
  }
}

function runTable(cases) {
  for (const c of cases) {
    const [expected, note] = outcomeFor(c.expected);
    test(c.name + note, () => checkRun(c.scenario, expected));
  }
}

describe('HTTP/2 frames that break the rules', () => {
  const h2 = (frames) => ({alpn: 'h2', frames});
  const head = (length = kLength) => ({headers: [[':status', '200'],
    ['content-type', 'application/json'],
    ...(length === null ? [] : [['content-length', String(length)]])]});
  const headCut = `${kGet}the response ended before its head was complete`;
  const short = `${kGet}the response ended ${kLength - kPart.length} bytes short of its ` +
    `Content-Length of ${kLength}`;
  const reset = (code) => `${kGet}the HTTP/2 stream was reset with ${code} after ` +
    `${kPart.length} of the ${kLength} bytes of its Content-Length`;
  const cases = [
    // A GOAWAY that leaves the request unprocessed may be retried, which curl 8 does; either way
    // no head comes.
    {name: 'GOAWAY before the response, the request left unprocessed',
      scenario: h2([{goaway: 'PROTOCOL_ERROR', last: 0}, {close: 'notify'}]), expected: headCut},
    {name: 'GOAWAY before the response, the request taken',
      scenario: h2([{goaway: 'NO_ERROR'}, {close: 'notify'}]), expected: headCut},
    {name: 'GOAWAY after part of the body',
      scenario: h2([head(), {data: kPart}, {goaway: 'PROTOCOL_ERROR'}, {close: 'notify'}]),
      expected: short},
    ...['PROTOCOL_ERROR', 'INTERNAL_ERROR', 'CANCEL', 'ENHANCE_YOUR_CALM'].map((code) => ({
      name: `RST_STREAM with ${code} in the middle of the body`,
      scenario: h2([head(), {data: kPart}, {rst: code}]), expected: reset(code)})),
    {name: 'RST_STREAM in the middle of a body without content-length',
      scenario: h2([head(null), {data: kPart}, {rst: 'CANCEL'}]),
      expected: `${kGet}the HTTP/2 stream was reset with CANCEL`},
    // curl tells these two resets only as a body cut short.
    {name: 'RST_STREAM with REFUSED_STREAM in the middle of the body',
      scenario: h2([head(), {data: kPart}, {rst: 'REFUSED_STREAM'}]), expected: short},
    {name: 'RST_STREAM with NO_ERROR in the middle of the body',
      scenario: h2([head(), {data: kPart}, {rst: 'NO_ERROR'}]), expected: short},
    // A connection error: curl 8 names its code in words of its own only, curl 7.88 not at all.
    {name: 'DATA on stream 0', scenario: h2([head(), {data: kPart}, {data: 'xx', stream: 0}]),
      expected: short},
    {name: 'a frame larger than the frame size',
      scenario: h2([head(), {data: kPart}, {data: 'x'.repeat(16385)}]), expected: short},
    {name: 'HEADERS whose padding is longer than the frame',
      scenario: h2([{block: [0x10, 0, 0, 0, 0], flags: 0x8}]), expected: headCut},
    {name: 'HEADERS with a field index that no table has',
      scenario: h2([{block: [0xff, 0x7f]}]), expected: headCut},
    {name: 'HEADERS with an upper-case field name',
      scenario: h2([{headers: [[':status', '200'], ['Content-Type', 'x']], end: true}]),
      expected: headCut},
    {name: 'HEADERS without :status',
      scenario: h2([{headers: [['content-type', 'x']], end: true}]), expected: headCut},
    {name: 'DATA beyond content-length, in the frame that holds the declared end',
      scenario: h2([head(100), {data: kAnswer, end: true}]),
      expected: `${kGet}the HTTP/2 stream was reset with PROTOCOL_ERROR after 0 of the 100 ` +
        'bytes of its Content-Length'},
    {name: 'DATA beyond content-length, in a frame of its own',
      scenario: h2([head(100), {data: kAnswer.slice(0, 100)},
        {data: kAnswer.slice(100), end: true}]),
      // curl 7.88 stops at the content-length and ends the body there, cutting the value.
      expected: {before8: 'unexpected EOF',
        since8: `${kGet}the HTTP/2 stream was reset with PROTOCOL_ERROR`}},
    {name: 'fewer DATA bytes than content-length, the stream ended by an empty frame',
      scenario: h2([head(), {data: kPart}, {data: '', end: true}]),
      expected: reset('PROTOCOL_ERROR')},
    {name: 'fewer DATA bytes than content-length, the stream ended by the last of them',
      scenario: h2([head(), {data: kPart, end: true}]),
      // Debian 12's nghttp2 drops the data of the frame that ends the stream short.
      expected: {before8: `${kGet}the HTTP/2 stream was reset with PROTOCOL_ERROR after 0 of ` +
        `the ${kLength} bytes of its Content-Length`, since8: reset('PROTOCOL_ERROR')}},
    {name: 'the connection closed in the middle of the body',
      scenario: h2([head(), {data: kPart}, {close: 'notify'}]), expected: short},
    {name: 'the connection closed in the middle of the body without close_notify',
      scenario: h2([head(), {data: kPart}, {close: 'abrupt'}]), expected: short},
    {name: 'the connection reset in the middle of the body',
      scenario: h2([head(), {data: kPart}, {close: 'reset'}]), expected: short},
    {name: 'the connection closed in the middle of a body without content-length',
      scenario: h2([head(null), {data: kPart}, {close: 'abrupt'}]),
      expected: `${kGet}the response ended before the end of its body`},
    {name: 'the connection closed before the head without close_notify',
      scenario: h2([{close: 'abrupt'}]), expected: headCut},
    {name: 'a well-formed answer, as a control',
      scenario: h2([head(), {data: kAnswer, end: true}]), expected: REPORT},
  ];
  runTable(cases);
});

describe('HTTP/1.1 bodies that TLS ends without close_notify', () => {
  const response = (fields, body) => 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n' +
    `${fields}\r\n${body}`;
  const cases = [
    {name: 'short of its Content-Length',
      scenario: {alpn: 'http/1.1', raw: response('Content-Length: 100\r\n', kAnswer.slice(0, 6)),
        abrupt: true},
      expected: `${kGet}the response ended 94 bytes short of its Content-Length of 100`},
    {name: 'short of its Content-Length, with close_notify',
      scenario: {alpn: 'http/1.1', raw: response('Content-Length: 100\r\n', kAnswer.slice(0, 6))},
      expected: `${kGet}the response ended 94 bytes short of its Content-Length of 100`},
    {name: 'short of a Content-Length of 2 GiB',
      scenario: {alpn: 'http/1.1', raw: response('Content-Length: 2147483648\r\n', kPart),
        abrupt: true},
      expected: `${kGet}the response ended 2147483588 bytes short of its Content-Length of ` +
        '2147483648'},
    {name: 'inside a chunk',
      scenario: {alpn: 'http/1.1', raw: response('Transfer-Encoding: chunked\r\n',
          `3c\r\n${kPart}\r\n10\r\nabc`), abrupt: true},
      expected: `${kGet}the response ended before its last chunk`},
    {name: 'before the head is complete',
      scenario: {alpn: 'http/1.1', raw: 'HTTP/1.1 200 OK\r\nContent-Type: appl', abrupt: true},
      expected: `${kGet}the response ended before its head was complete`},
    // A body that the end of the connection ends may have been cut; curl 8 says so, while curl
    // 7.88 takes the end of TCP for the end of the body.
    {name: 'a body without length',
      scenario: {alpn: 'http/1.1', raw: response('', kPart), abrupt: true},
      expected: {before8: 'unexpected EOF',
        since8: `${kGet}the response ended before the end of its body`}},
  ];
  runTable(cases);
});

describe('HTTP/1.1 chunk sizes and transfer codings', () => {
  const chunkedAnswer = `${kLength.toString(16)}\r\n${kAnswer}\r\n0\r\n\r\n`;
  const gzipAnswer = zlib.gzipSync(kAnswer);
  // Frames the pieces as chunks, then the last chunk.
  const inChunks = (...pieces) => Buffer.concat([...pieces.flatMap((piece) => [
    Buffer.from(`${piece.length.toString(16)}\r\n`), piece, Buffer.from('\r\n')]),
  Buffer.from('0\r\n\r\n')]);
  const response = (coding, body) => 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n' +
    `Transfer-Encoding: ${coding}\r\n\r\n${body}`;
  const chunked = (body) => ({alpn: 'http/1.1', raw: response('chunked', body)});
  const notHex = `${kGet}a chunk size of the response is not a hexadecimal number`;
  const tooLarge = `${kGet}a chunk size of the response is too large`;
  const otherCoding = `${kGet}the response's Transfer-Encoding is other than chunked`;
  const cases = [
    {name: 'a letter for a chunk size', scenario: chunked(`z\r\n${chunkedAnswer}`),
      expected: notHex},
    {name: 'a letter for the size of the second chunk',
      scenario: chunked(`3c\r\n${kPart}\r\nzz\r\n${chunkedAnswer}`), expected: notHex},
    {name: 'an empty chunk size', scenario: chunked(`\r\n${chunkedAnswer}`), expected: notHex},
    {name: 'a negative chunk size', scenario: chunked(`-1\r\n${chunkedAnswer}`),
      expected: notHex},
    {name: 'a chunk size of 17 digits', scenario: chunked(`0000000000000000${chunkedAnswer}`),
      expected: tooLarge},
    {name: 'a chunk size beyond any length', scenario: chunked(`ffffffffffffffff\r\n${kAnswer}`),
      expected: tooLarge},
    {name: 'a chunk longer than its size',
      scenario: chunked(`3c\r\n${kPart}XX\r\n${chunkedAnswer}`),
      expected: `${kGet}a chunk of the response is longer than its size`},
    {name: 'chunks with extensions and a trailer',
      scenario: chunked(`${kLength.toString(16)};a=b\r\n${kAnswer}\r\n0\r\nX-T: 1\r\n\r\n`),
      expected: REPORT},
    // The body ends with its last chunk, whether or not the connection does.
    {name: 'the last chunk inside the value, the connection kept open',
      scenario: {...chunked(`3c\r\n${kPart}\r\n0\r\n\r\n`), keepOpen: true},
      expected: 'unexpected EOF'},
    {name: 'a gzip body in chunks', scenario: {alpn: 'http/1.1', raw: Buffer.concat([
      Buffer.from('HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n' +
        'Transfer-Encoding: chunked\r\n\r\n'),
      inChunks(gzipAnswer.subarray(0, 16), gzipAnswer.subarray(16))])},
    expected: REPORT},
    {name: 'chunked, with a Content-Length that it overrides',
      scenario: {alpn: 'http/1.1', raw: 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n' +
        `Content-Length: 5\r\n\r\n${chunkedAnswer}`},
      expected: REPORT},
    {name: 'a coding of its own', scenario: {alpn: 'http/1.1', raw: response('foo', kAnswer)},
      expected: otherCoding},
    {name: 'a coding listed after chunked',
      scenario: {alpn: 'http/1.1', raw: response('chunked, foo', kAnswer)},
      expected: otherCoding},
    {name: 'a coding listed before chunked',
      scenario: {alpn: 'http/1.1', raw: response('foo, chunked', chunkedAnswer)},
      expected: otherCoding},
    {name: 'gzip as a transfer coding',
      scenario: {alpn: 'http/1.1', raw: response('gzip, chunked', chunkedAnswer)},
      expected: otherCoding},
  ];
  runTable(cases);
});

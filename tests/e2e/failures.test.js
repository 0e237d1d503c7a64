'use strict';
// Runs that fail: the fatal log line, its message, exit status 1, and what stdout holds by then.

const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const {describe, test} = require('node:test');

const {useStandIn, runThrough, fatalMessage, urlLine, kPrefix, kOneIssueAnswer, kWine} =
  require('./harness.js');

const shared = useStandIn();

describe('statuses other than 200', () => {
  const cases = [
    {name: 'http/1.1, its own reason phrase', scenario: {alpn: 'http/1.1', status: 403,
      reason: 'Rate Limit Or Whatever'}, text: '403 Rate Limit Or Whatever'},
    {name: 'http/1.1, the reason phrase as sent',
      scenario: {alpn: 'http/1.1', raw: 'HTTP/1.1 404 Not  Found\r\nContent-Length: 0\r\n\r\n'},
      text: '404 Not  Found'},
    {name: 'http/1.1, 201 with a JSON body', scenario: {alpn: 'http/1.1', status: 201,
      json: kOneIssueAnswer}, text: '201 Created'},
    {name: 'h2, 204', scenario: {alpn: 'h2', status: 204}, text: '204 No Content'},
    {name: 'h2 from node:http2, 204', scenario: {alpn: 'h2', h2: 'node', status: 204},
      text: '204 No Content'},
    {name: 'h2, 422', scenario: {alpn: 'h2', status: 422, body: '{"message":"Validation Failed"}'},
      text: '422 Unprocessable Entity'},
    {name: 'h2, 206', scenario: {alpn: 'h2', status: 206, json: kOneIssueAnswer},
      text: '206 Partial Content'},
    {name: 'h2, 418', scenario: {alpn: 'h2', status: 418}, text: '418 I\'m a teapot'},
    {name: 'h2, 503', scenario: {alpn: 'h2', status: 503}, text: '503 Service Unavailable'},
    {name: 'h2, a code without a phrase', scenario: {alpn: 'h2', status: 299}, text: '299 '},
    {name: 'h2, 302 without Location', scenario: {alpn: 'h2', status: 302}, text: '302 Found'},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve(c.scenario);
      const result = await runThrough(standin, ['x']);
      assert.equal(fatalMessage(result), `search query failed: ${c.text}`);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
      assert.equal(standin.requests.length, 1);
    });
  }
});

describe('query texts that fail before any request', () => {
  // stdout: what the run writes first; message: the whole message, or a pattern for it.
  const cases = [
    {name: 'a malformed escape at the end', words: ['abc%4'], stdout: '',
      message: 'invalid URL escape "%4"'},
    {name: 'a lone percent sign', words: ['abc%'], stdout: '', message: 'invalid URL escape "%"'},
    {name: 'a bad digit', words: ['%G1'], stdout: '', message: 'invalid URL escape "%G1"'},
    {name: 'a percent sign at the end of a word', words: ['a%', 'bc'], stdout: '',
      message: 'invalid URL escape "%&b"'},
    {name: 'the leftmost malformed escape', words: ['%41%4G%zz'], stdout: '',
      message: 'invalid URL escape "%4G"'},
    {name: 'a line feed', words: ['a%0Ab'], stdout: urlLine('a\nb'),
      message: /^parse "https:\/\/api\.github\.com\/search\/issues\?q=a\\nb": .*invalid control character in URL$/},
    {name: 'a DEL byte', words: ['%7F'], stdout: urlLine('\x7f'),
      message: /^parse "https:\/\/api\.github\.com\/search\/issues\?q=\\x7f": .*invalid control character in URL$/},
    {name: 'a control byte before %23', words: ['a%09%23b'], stdout: urlLine('a\t#b'),
      message: /^parse "https:\/\/api\.github\.com\/search\/issues\?q=a\\t": .*invalid control character in URL$/},
    {name: 'a malformed escape after %23', words: ['a%23%25zz'], stdout: urlLine('a#%zz'),
      message: `parse "${kPrefix}a#%zz": invalid URL escape "%zz"`},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve({json: kOneIssueAnswer});
      const result = await runThrough(standin, c.words);
      const message = fatalMessage(result);
      if (c.message instanceof RegExp) assert.match(message, c.message);
      else assert.equal(message, c.message);
      assert.equal(result.stdout.toString('latin1'), c.stdout);
      assert.deepEqual(standin.connects, []);
    });
  }
});

describe('answers that break off or do not decode', () => {
  const answer = JSON.stringify(kOneIssueAnswer);
  const gzipLength = zlib.gzipSync(answer).length;
  const get = `Get "${kPrefix}x": `;
  const shortOf = (length, sent) => `${get}the response ended ${length - sent} bytes short of ` +
    `its Content-Length of ${length}`;
  const cases = [
    {name: 'http/1.1, cut short of its Content-Length',
      scenario: {alpn: 'http/1.1', body: answer, truncateAfter: 40},
      message: shortOf(answer.length, 40)},
    {name: 'h2, cut short of its content-length',
      scenario: {alpn: 'h2', body: answer, truncateAfter: 40}, message: shortOf(answer.length, 40)},
    {name: 'h2 from node:http2, cut short of its content-length',
      scenario: {alpn: 'h2', h2: 'node', body: answer, truncateAfter: 40},
      message: shortOf(answer.length, 40)},
    {name: 'http/1.1, gzip cut short', scenario: {alpn: 'http/1.1', json: kOneIssueAnswer,
      gzip: true, truncateAfter: 40}, message: shortOf(gzipLength, 40)},
    {name: 'http/1.1, the connection closed inside the value',
      scenario: {alpn: 'http/1.1', body: answer.slice(0, 40), contentLength: false},
      message: 'unexpected EOF'},
    {name: 'h2, the stream ended inside the value', scenario: {alpn: 'h2',
      body: answer.slice(0, 40)}, message: 'unexpected EOF'},
    {name: 'an empty body', scenario: {alpn: 'h2', body: ''}, message: 'EOF'},
    {name: 'a body of white space', scenario: {alpn: 'http/1.1', body: ' \r\n\t'}, message: 'EOF'},
    {name: 'a gzip body that does not decompress', scenario: {alpn: 'http/1.1',
      body: 'not gzip at all', headers: [['Content-Encoding', 'gzip']]},
    message: `${get}gzip data is corrupt`},
    {name: 'http/1.1, a response head that is not HTTP',
      scenario: {alpn: 'http/1.1', raw: 'hello\r\n\r\n'},
      message: `${get}the response's status line is malformed`},
    {name: 'http/1.1, the connection closed before the head',
      scenario: {alpn: 'http/1.1', raw: ''},
      message: `${get}the response ended before its head was complete`},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve(c.scenario);
      const result = await runThrough(standin, ['x']);
      assert.equal(fatalMessage(result), c.message);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
    });
  }
});

describe('transport failures', () => {
  test('a server certificate that no trusted CA signed', async () => {
    const {standin} = shared;
    standin.serve({json: kOneIssueAnswer});
    const result = await runThrough(standin, ['x'], {SSL_CERT_FILE: standin.untrustedCaFile});
    assert.equal(fatalMessage(result), `Get "${kPrefix}x": the server's certificate is not ` +
      'trusted: unable to get local issuer certificate');
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
    assert.deepEqual(standin.requests, []);
  });

  test('a proxy that answers the tunnel with no HTTP', async () => {
    const {standin} = shared;
    standin.serve({connectResponse: 'garbage\r\n\r\n'});
    const result = await runThrough(standin, ['x']);
    assert.equal(fatalMessage(result),
        `Get "${kPrefix}x": the connection through the proxy failed`);
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
  });

  test('trusted roots that cannot be read', async () => {
    const {standin} = shared;
    standin.serve({json: kOneIssueAnswer});
    const result = await runThrough(standin, ['x'], {SSL_CERT_FILE: '/nonexistent/roots.pem'});
    assert.equal(fatalMessage(result),
        `Get "${kPrefix}x": could not read the trusted root certificates`);
    assert.deepEqual(standin.requests, []);
  });

  test('a proxy that refuses the tunnel', async () => {
    const {standin} = shared;
    standin.serve({connectResponse: 'HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n'});
    const result = await runThrough(standin, ['x']);
    assert.equal(fatalMessage(result),
        `Get "${kPrefix}x": the proxy refused the tunnel with status 403`);
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
  });
});

describe('standard output that cannot be written', () => {
  const childProcess = require('node:child_process');
  const {programCommand, programEnv} = require('./harness.js');

  // Runs the binary through a shell that arranges its standard output.
  function runWithShell(standin, shellTail) {
    const {file, args} = programCommand(['x']);
    return new Promise((resolve) => {
      const child = childProcess.spawn('/bin/bash',
          ['-o', 'pipefail', '-c', `"$@" ${shellTail}`, 'bash', file, ...args],
          {env: programEnv(standin.env()), stdio: ['ignore', 'ignore', 'pipe']});
      const stderr = [];
      child.stderr.on('data', (d) => stderr.push(d));
      child.on('close', (status) => resolve({stdout: Buffer.alloc(0), timedOut: false, status,
        stderr: Buffer.concat(stderr).toString('latin1')}));
    });
  }

  // The cause is the system's text for the failed write; Windows has texts of its own, which
  // wine words in its own way.
  const systemText = kWine ? () => /^write \/dev\/stdout: [^\r\n]+$/ : (text) => text;
  const cases = [
    {name: 'closed', tail: '>&-', message: systemText('write /dev/stdout: Bad file descriptor')},
    {name: 'a pipe whose reader has gone', tail: '| true',
      message: systemText('write /dev/stdout: Broken pipe')},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve({json: kOneIssueAnswer, delayMs: 300});
      const result = await runWithShell(standin, c.tail);
      if (c.message instanceof RegExp) assert.match(fatalMessage(result), c.message);
      else assert.equal(fatalMessage(result), c.message);
      assert.equal(standin.requests.length, 1);
    });
  }
});

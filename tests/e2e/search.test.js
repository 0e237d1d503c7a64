'use strict';
// Searches that succeed: the answer over each protocol and encoding, the request target bytes, and
// the exact request that goes out.

const assert = require('node:assert/strict');
const path = require('node:path');
const {describe, test} = require('node:test');

const {
  kRepoRoot, useStandIn, runThrough, assertSuccess, urlLine, kOneIssueAnswer, kOneIssueReport,
  kEmptyAnswer, kEmptyReport, kReportHead, kReportTail,
} = require('./harness.js');

const shared = useStandIn();

describe('a 200 answer', () => {
  const cases = [
    {name: 'h2', scenario: {alpn: 'h2'}, protocol: 'h2'},
    {name: 'h2 from node:http2', scenario: {alpn: 'h2', h2: 'node'}, protocol: 'h2'},
    {name: 'http/1.1', scenario: {alpn: 'http/1.1'}, protocol: 'http/1.1'},
    {name: 'h2, gzip', scenario: {alpn: 'h2', gzip: true}, protocol: 'h2'},
    {name: 'h2 from node:http2, gzip', scenario: {alpn: 'h2', h2: 'node', gzip: true},
      protocol: 'h2'},
    {name: 'http/1.1, gzip', scenario: {alpn: 'http/1.1', gzip: true}, protocol: 'http/1.1'},
    {name: 'h2, gzip named GZIP', scenario: {alpn: 'h2', gzip: 'GZIP'}, protocol: 'h2'},
    {
      name: 'http/1.1, gzip in a field named CONTENT-encoding with value Gzip',
      scenario: {alpn: 'http/1.1', gzip: true, headers: [['CONTENT-encoding', 'Gzip']]},
      protocol: 'http/1.1',
    },
    {
      name: 'http/1.1, body ended by the end of the connection',
      scenario: {alpn: 'http/1.1', contentLength: false},
      protocol: 'http/1.1',
    },
    {name: 'h2, no content-length', scenario: {alpn: 'h2', contentLength: false}, protocol: 'h2'},
    {
      name: 'http/1.1, the connection kept open after the answer',
      scenario: {alpn: 'http/1.1', keepOpen: true},
      protocol: 'http/1.1',
    },
    {
      name: 'h2, the stream kept open after the answer',
      scenario: {alpn: 'h2', keepOpen: true},
      protocol: 'h2',
    },
    {
      name: 'h2 from node:http2, the stream kept open after the answer',
      scenario: {alpn: 'h2', h2: 'node', keepOpen: true},
      protocol: 'h2',
    },
    {name: 'h2, the head after a delay', scenario: {alpn: 'h2', delayMs: 1000}, protocol: 'h2'},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve({json: kOneIssueAnswer, ...c.scenario});
      const result = await runThrough(standin, ['repo:example/widgets', 'per_page=1']);
      assertSuccess(result, urlLine('repo:example/widgets&per_page=1') + kOneIssueReport);
      assert.deepEqual(standin.requests.map((r) => r.protocol), [c.protocol]);
    });
  }

  test('a realistic answer of 100 issues, gzip', async () => {
    const {standin} = shared;
    standin.serve({bodyFile: path.join(kRepoRoot, 'testdata', 'search_100.json'), gzip: true});
    const result = await runThrough(standin, ['is:open', 'per_page=100']);
    assert.equal(result.timedOut, false);
    assert.equal(result.stderr, '');
    assert.equal(result.status, 0);
    const stdout = result.stdout.toString('latin1');
    assert.ok(stdout.startsWith(urlLine('is:open&per_page=100') + kReportHead(35256)),
        stdout.slice(0, 300));
    assert.ok(stdout.endsWith(`</tr>\n${kReportTail}`), stdout.slice(-300));
    assert.equal(stdout.split('\n<tr>\n').length - 1, 100);
  });
});

describe('the request target', () => {
  // words, the decoded query that the URL line shows, and the query that the request carries.
  const cases = [
    {name: 'no words', words: [], q: '', sent: ''},
    {name: 'one plain word', words: ['widgets'], q: 'widgets', sent: 'widgets'},
    {name: 'a second word is a parameter', words: ['a', 'per_page=5'], q: 'a&per_page=5',
      sent: 'a&per_page=5'},
    {name: 'plus is a raw space', words: ['is:open+label:bug'], q: 'is:open label:bug',
      sent: 'is:open label:bug'},
    {name: '%25 gives a percent sign, sent as is', words: ['%2541'], q: '%41', sent: '%41'},
    {name: 'UTF-8 from escapes', words: ['caf%C3%A9'], q: 'caf\xc3\xa9', sent: 'caf\xc3\xa9'},
    {name: 'a byte that is not UTF-8', words: ['%FF'], q: '\xff', sent: '\xff'},
    {name: 'escaped slashes', words: ['a%2fb%2Fc'], q: 'a/b/c', sent: 'a/b/c'},
    {name: 'escaped ampersand and equals', words: ['a%26b%3Dc'], q: 'a&b=c', sent: 'a&b=c'},
    {name: '%23 ends the query that is sent', words: ['a%23b', 'c'], q: 'a#b&c', sent: 'a'},
    {name: 'a control byte after %23 is not looked at', words: ['a%23%0A'], q: 'a#\n',
      sent: 'a'},
    {name: 'characters kept raw', words: ['repo:x/y', 'sort=created', "it's"],
      q: "repo:x/y&sort=created&it's", sent: "repo:x/y&sort=created&it's"},
  ];
  const protocols = [
    {protocol: 'http/1.1', scenario: {alpn: 'http/1.1'}},
    {protocol: 'h2', scenario: {alpn: 'h2'}},
  ];
  for (const {protocol, scenario} of protocols) {
    for (const c of cases) {
      test(`${protocol}: ${c.name}`, async () => {
        const {standin} = shared;
        standin.serve({json: kEmptyAnswer, ...scenario});
        const result = await runThrough(standin, c.words);
        assertSuccess(result, urlLine(c.q) + kEmptyReport);
        assert.equal(standin.requests.length, 1);
        assert.equal(standin.requests[0].protocol, protocol);
        assert.equal(standin.requests[0].target, `/search/issues?q=${c.sent}`);
      });
    }
  }
});

describe('the request as sent', () => {
  test('http/1.1: Host, User-Agent, Accept-Encoding in that order, nothing else', async () => {
    const {standin} = shared;
    standin.serve({json: kEmptyAnswer, alpn: 'http/1.1'});
    assertSuccess(await runThrough(standin, ['x']), urlLine('x') + kEmptyReport);
    assert.equal(standin.requests.length, 1);
    const [request] = standin.requests;
    const userAgent = request.headers.find(([name]) => name === 'User-Agent')?.[1];
    assert.ok(userAgent, `no User-Agent in ${JSON.stringify(request.head)}`);
    assert.equal(request.head, 'GET /search/issues?q=x HTTP/1.1\r\nHost: api.github.com\r\n' +
      `User-Agent: ${userAgent}\r\nAccept-Encoding: gzip\r\n\r\n`);
  });

  for (const h2 of ['h2raw.js', 'node']) {
    test(`h2 (${h2}): the same fields in h2 form`, async () => {
      const {standin} = shared;
      standin.serve({json: kEmptyAnswer, alpn: 'h2', h2: h2 === 'node' ? 'node' : undefined});
      assertSuccess(await runThrough(standin, ['x']), urlLine('x') + kEmptyReport);
      assert.equal(standin.requests.length, 1);
      const {headers} = standin.requests[0];
      const pseudo = Object.fromEntries(headers.filter(([name]) => name.startsWith(':')));
      assert.deepEqual(pseudo, {
        ':method': 'GET', ':path': '/search/issues?q=x', ':scheme': 'https',
        ':authority': 'api.github.com',
      });
      const fields = headers.filter(([name]) => !name.startsWith(':'));
      assert.deepEqual(fields.map(([name]) => name), ['user-agent', 'accept-encoding']);
      assert.ok(fields[0][1], 'empty user-agent');
      assert.equal(fields[1][1], 'gzip');
    });
  }

  test('through the proxy named by HTTPS_PROXY, to api.github.com:443', async () => {
    const {standin} = shared;
    standin.serve({json: kEmptyAnswer});
    assertSuccess(await runThrough(standin, ['x']), urlLine('x') + kEmptyReport);
    assert.deepEqual(standin.connects.map((c) => c.line), ['CONNECT api.github.com:443 HTTP/1.1']);
    assert.equal(standin.requests[0].servername, 'api.github.com');
  });
});

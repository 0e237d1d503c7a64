'use strict';
// Redirects, followed by the program's own loop: how each Location is resolved, the Referer that
// the next request carries, the step down to plain http, the limit of ten requests, a redirect
// status without a usable Location, and the URL that a failure after a redirect names.

const assert = require('node:assert/strict');
const net = require('node:net');
const {describe, test} = require('node:test');

const {
  useStandIn, runThrough, fatalMessage, assertSuccess, urlLine, kPrefix, kOneIssueAnswer,
  kOneIssueReport, kEmptyAnswer, kEmptyReport,
} = require('./harness.js');

const shared = useStandIn();

const kFirstURL = `${kPrefix}x`;

function redirect(status, location, extra = {}) {
  return {status, headers: [['Location', location]], ...extra};
}

// The value of a request's header field (any letter case), or undefined.
function field(request, name) {
  return request.headers.find(([n]) => n.toLowerCase() === name.toLowerCase())?.[1];
}

// What the tests compare of each request: where it went, its target, host and Referer.
function summary(request) {
  return {
    via: request.via,
    tunnel: request.tunnel,
    target: request.target,
    host: request.protocol === 'h2' ? field(request, ':authority') : field(request, 'Host'),
    referer: field(request, 'Referer'),
  };
}

// The summary of a request for `url` that came through the HTTP proxy's tunnel.
function tunnelled(url, referer) {
  const {host, pathname, search} = new URL(url);
  return {via: 'connect', tunnel: `${host}:443`, target: pathname + search, host, referer};
}

describe('a chain of redirects that ends in 200', () => {
  // Each redirect status once; the Location it sends and the URL that this resolves to.
  const chain = [
    {status: 301, location: '/hop/one', url: 'https://api.github.com/hop/one'},
    {status: 302, location: 'two?page=2', url: 'https://api.github.com/hop/two?page=2'},
    {status: 303, location: 'https://redirect.example/three',
      url: 'https://redirect.example/three'},
    {status: 307, location: '//other.example/four/', url: 'https://other.example/four/'},
    {status: 308, location: '../five?q=%41', url: 'https://other.example/five?q=%41'},
  ];
  for (const alpn of ['h2', 'http/1.1']) {
    test(`${alpn}: every request goes to the resolved URL, with the previous URL as Referer`,
        async () => {
          const {standin} = shared;
          const redirects = chain.map((c) => redirect(c.status, c.location));
          standin.serve({alpn, responses: [...redirects, {json: kOneIssueAnswer}]});
          const result = await runThrough(standin, ['x']);
          assertSuccess(result, urlLine('x') + kOneIssueReport);
          const urls = [kFirstURL, ...chain.map((c) => c.url)];
          assert.deepEqual(standin.requests.map(summary),
              urls.map((url, i) => tunnelled(url, i === 0 ? undefined : urls[i - 1])));
          assert.ok(standin.requests.every((r) => r.method === 'GET' && r.protocol === alpn));
        });
  }
});

describe('what a Location resolves to', () => {
  // A fragment alone names the same document; user info is never sent, as credentials or in the
  // Referer; bytes that cannot stand in a request target are escaped.
  const cases = [
    {name: 'a fragment alone', location: '#part', target: '/search/issues?q=x'},
    {name: 'user info', location: 'https://user:secret@api.github.com/u', target: '/u'},
    {name: 'a blank and a byte above 0x7F', location: '/a b?c=\u00ff', target: '/a%20b?c=%FF'},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve({alpn: 'h2', responses: [redirect(302, c.location), {json: kOneIssueAnswer}]});
      assertSuccess(await runThrough(standin, ['x']), urlLine('x') + kOneIssueReport);
      const second = standin.requests[1];
      assert.deepEqual(summary(second), tunnelled(`https://api.github.com${c.target}`, kFirstURL));
      assert.equal(field(second, 'Authorization'), undefined);
    });
  }
});

describe('the limit of ten requests', () => {
  const hops = (count, last) => Array.from({length: count},
      (_, i) => redirect(302, i === count - 1 && last !== undefined ? last : `/hop/${i + 1}`));

  test('nine redirects, then 200', async () => {
    const {standin} = shared;
    standin.serve({responses: [...hops(9), {json: kEmptyAnswer}]});
    assertSuccess(await runThrough(standin, ['x']), urlLine('x') + kEmptyReport);
    assert.deepEqual(standin.requests.map((r) => r.target),
        ['/search/issues?q=x', ...Array.from({length: 9}, (_, i) => `/hop/${i + 1}`)]);
  });

  // The tenth redirect ends the run with its Location as sent; that location is never requested.
  const cases = [
    {name: 'a relative tenth Location', last: undefined,
      message: 'Get "/hop/10": stopped after 10 redirects'},
    {name: 'an absolute tenth Location with a quote in it', last: 'https://other.example/a"b',
      message: 'Get "https://other.example/a\\"b": stopped after 10 redirects'},
  ];
  for (const c of cases) {
    test(`ten redirects: ${c.name}`, async () => {
      const {standin} = shared;
      standin.serve({responses: [...hops(10, c.last), {json: kEmptyAnswer}]});
      const result = await runThrough(standin, ['x']);
      assert.equal(fatalMessage(result), c.message);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
      assert.deepEqual(standin.requests.map((r) => r.target),
          ['/search/issues?q=x', ...Array.from({length: 9}, (_, i) => `/hop/${i + 1}`)]);
      assert.ok(standin.connects.every((connect) => !connect.line.includes('other.example')),
          JSON.stringify(standin.connects));
    });
  }
});

describe('a redirect to plain http', () => {
  // Where the http request goes: through the HTTP proxy (absolute-form target) or straight to the
  // stand-in's plain port on the loopback address, which no proxy ever serves. It carries no
  // Referer; the https request that it redirects to again carries the http URL as Referer.
  const cases = [
    {name: 'through HTTP_PROXY', env: (s) => ({HTTP_PROXY: s.proxyUrl}),
      url: () => 'http://redirect.example/plain?a=1', via: 'proxy', absolute: true},
    {name: 'through http_proxy when HTTP_PROXY is unset', env: (s) => ({http_proxy: s.proxyUrl}),
      url: () => 'http://redirect.example/plain?a=1', via: 'proxy', absolute: true},
    {name: 'through http_proxy when HTTP_PROXY is empty',
      env: (s) => ({HTTP_PROXY: '', http_proxy: s.proxyUrl}),
      url: () => 'http://redirect.example/plain?a=1', via: 'proxy', absolute: true},
    {name: 'direct to a loopback address, HTTP_PROXY set all the same',
      env: (s) => ({HTTP_PROXY: s.proxyUrl}),
      url: (s) => `http://127.0.0.1:${s.httpPort}/plain?a=1`, via: 'http', absolute: false},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      const url = c.url(standin);
      standin.serve({
        alpn: 'http/1.1',
        responses: [redirect(302, url), redirect(301, 'https://api.github.com/back'),
          {json: kOneIssueAnswer}],
      });
      const result = await runThrough(standin, ['x'], c.env(standin));
      assertSuccess(result, urlLine('x') + kOneIssueReport);
      const {host, pathname, search} = new URL(url);
      assert.deepEqual(standin.requests.map(summary), [
        tunnelled(kFirstURL, undefined),
        {via: c.via, tunnel: null, target: c.absolute ? url : pathname + search, host,
          referer: undefined},
        tunnelled('https://api.github.com/back', url),
      ]);
    });
  }
});

describe('a redirect status without a usable Location is the response', () => {
  // The body is a good answer, which must not be read.
  const cases = [
    {name: 'h2, 302 with an empty Location',
      responses: [redirect(302, '', {json: kOneIssueAnswer})], alpn: 'h2', text: '302 Found'},
    {name: 'h2, 303 with an empty Location',
      responses: [redirect(303, '', {json: kOneIssueAnswer})], alpn: 'h2', text: '303 See Other'},
    {name: 'http/1.1, 307 with a Location of blanks',
      responses: [redirect(307, '   ', {json: kOneIssueAnswer})], alpn: 'http/1.1',
      text: '307 Temporary Redirect'},
    {name: 'http/1.1, after a redirect, 301 with an empty Location and its own reason phrase',
      responses: [redirect(302, '/a'), redirect(301, '', {reason: 'Gone Fishing',
        json: kOneIssueAnswer})],
      alpn: 'http/1.1', text: '301 Gone Fishing'},
    {name: 'h2, after two redirects, 308 without Location',
      responses: [redirect(302, '/a'), redirect(307, '/b'), {status: 308, json: kOneIssueAnswer}],
      alpn: 'h2', text: '308 Permanent Redirect'},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve({alpn: c.alpn, responses: c.responses});
      const result = await runThrough(standin, ['x']);
      assert.equal(fatalMessage(result), `search query failed: ${c.text}`);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
      assert.equal(standin.requests.length, c.responses.length);
    });
  }
});

// Returns a loopback port on which nothing listens.
async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const {port} = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

describe('a transport failure after a redirect names the redirected URL', () => {
  const cases = [
    {name: 'a response head that is not HTTP, after a relative Location',
      location: async () => '/gone?a=1', url: () => 'https://api.github.com/gone?a=1'},
    {name: 'a refused connection, after an absolute Location',
      location: async () => `https://127.0.0.1:${await closedPort()}/gone`,
      url: (location) => location},
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const {standin} = shared;
      const location = await c.location();
      standin.serve({
        alpn: 'http/1.1', responses: [redirect(302, location), {raw: 'junk\r\n\r\n'}],
      });
      const result = await runThrough(standin, ['x']);
      const message = fatalMessage(result);
      t.diagnostic(`message: ${message}`);
      const prefix = `Get "${c.url(location)}": `;
      assert.ok(message.startsWith(prefix) && message.length > prefix.length,
          `${JSON.stringify(message)} does not start with ${JSON.stringify(prefix)} and a cause`);
      assert.equal(result.stdout.toString('latin1'), urlLine('x'));
    });
  }
});

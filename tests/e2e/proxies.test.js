'use strict';
// How the program reaches the service: the proxy that the environment names for https and for
// http URLs, the exceptions of NO_PROXY, the refusal of an http proxy under CGI, and the limits on
// the TLS handshake and on waiting for the response head.
//
// A request that goes direct must find the stand-in by name: those runs see an /etc/hosts of their
// own (a private mount namespace, see the harness) that maps api.github.com and the redirect hosts
// to a loopback address where the stand-in also listens on ports 443 and 80. Where that cannot be
// set up, the cases that expect a direct request are skipped, and say why.

const assert = require('node:assert/strict');
const {describe, test} = require('node:test');

const {
  useStandIn, runProgram, hostsUnavailable, fatalMessage, assertSuccess, urlLine, kPrefix, kWine,
  kEmptyAnswer, kEmptyReport,
} = require('./harness.js');

const shared = useStandIn();

const kDirect = {
  address: '127.77.4.43',
  names: ['api.github.com', 'redirect.example', 'other.example'],
};
let directSetUp = null;

// Resolves to null once the stand-in listens for direct requests and the runs can see kDirect's
// names, else to the reason why direct requests cannot be tested here. Set up at the first call.
function directUnavailable() {
  directSetUp ??= (async () => {
    const reason = await hostsUnavailable(kDirect);
    if (reason !== null) return `a direct request cannot reach the stand-in here: ${reason}`;
    try {
      await shared.standin.listenDirect(kDirect.address);
      return null;
    } catch (err) {
      return `cannot listen on ${kDirect.address} ports 443 and 80: ${err.message}`;
    }
  })();
  return directSetUp;
}

// Runs the program with the test CA and `env`, seeing kDirect's names when it can. Resolves to
// null, having skipped the test, when it cannot and the case expects a direct request or has a
// NO_PROXY that could send one: without kDirect's names that request would look for the real host.
async function run(t, words, env, expectsDirect, options = {}) {
  const reason = await directUnavailable();
  const mayGoDirect = expectsDirect || Object.keys(env).some((name) => /^no_proxy$/i.test(name));
  if (reason !== null && mayGoDirect) {
    t.skip(reason);
    return null;
  }
  const hosts = reason === null ? kDirect : undefined;
  return runProgram(words, {SSL_CERT_FILE: shared.standin.caFile, ...env}, {hosts, ...options});
}

// Where each request went: 'CONNECT host:port' or 'SOCKS5 host:port' for a tunnel, 'proxy' for an
// absolute-form request to the HTTP proxy, 'direct https' or 'direct http'.
function routes(standin) {
  return standin.requests.map((r) => {
    if (r.via === 'connect') return `CONNECT ${r.tunnel}`;
    if (r.via === 'socks5') return `SOCKS5 ${r.tunnel}`;
    if (r.via === 'proxy') return 'proxy';
    return r.via === 'tls' ? 'direct https' : 'direct http';
  });
}

describe('the route of the request to api.github.com', () => {
  const viaProxy = 'CONNECT api.github.com:443';
  const direct = 'direct https';
  // env: the environment besides the test CA, from the stand-in's addresses.
  const cases = [
    {name: 'HTTPS_PROXY, an http URL', env: (s) => ({HTTPS_PROXY: s.proxyUrl}), route: viaProxy},
    {name: 'HTTPS_PROXY as a bare address and port',
      env: (s) => ({HTTPS_PROXY: `127.0.0.1:${s.proxyPort}`}), route: viaProxy},
    {name: 'HTTPS_PROXY as a bare name and port',
      env: (s) => ({HTTPS_PROXY: `localhost:${s.proxyPort}`}), route: viaProxy},
    {name: 'https_proxy when HTTPS_PROXY is unset', env: (s) => ({https_proxy: s.proxyUrl}),
      route: viaProxy},
    {name: 'https_proxy when HTTPS_PROXY is empty',
      env: (s) => ({HTTPS_PROXY: '', https_proxy: s.proxyUrl}), route: viaProxy,
      linuxOnly: 'on Windows the two spellings name one variable'},
    {name: 'HTTPS_PROXY before https_proxy',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, https_proxy: s.socksUrl}), route: viaProxy},
    {name: 'a socks5 proxy, which is given the host name', env: (s) => ({HTTPS_PROXY: s.socksUrl}),
      route: 'SOCKS5 api.github.com:443'},
    {name: 'an https proxy, verified against the same CA',
      env: (s) => ({HTTPS_PROXY: s.httpsProxyUrl}), route: viaProxy},
    {name: 'no proxy variable', env: () => ({}), route: direct},
    {name: 'HTTP_PROXY is not for https URLs', env: (s) => ({HTTP_PROXY: s.proxyUrl}),
      route: direct},
    {name: 'a value that reads as no URL is disregarded',
      env: () => ({HTTPS_PROXY: 'http://proxy%zz:1'}), route: direct},
    {name: 'NO_PROXY names the API host',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'api.github.com'}), route: direct},
    {name: 'NO_PROXY is *', env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: '*'}), route: direct},
    {name: 'NO_PROXY names the parent domain',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'other.example,github.com'}),
      route: direct},
    {name: 'NO_PROXY names the parent domain with a leading dot',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: '.github.com'}), route: direct},
    {name: 'NO_PROXY entries are trimmed and lower-cased',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: ' other.example , API.GitHub.COM '}),
      route: direct},
    {name: 'NO_PROXY names the API host with its port',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'api.github.com:443'}), route: direct},
    {name: 'no_proxy when NO_PROXY is empty',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: '', no_proxy: 'api.github.com'}),
      route: direct},
    {name: 'NO_PROXY with a port that does not match',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'api.github.com:8443'}), route: viaProxy},
    {name: 'NO_PROXY with a suffix that is not a whole label',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'hub.com'}), route: viaProxy},
    {name: 'NO_PROXY with the address that the name resolves to',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: kDirect.address}), route: viaProxy},
    {name: 'NO_PROXY with other hosts only',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, NO_PROXY: 'other.example,,example.com'}),
      route: viaProxy},
    {name: 'REQUEST_METHOD does not affect the https proxy',
      env: (s) => ({HTTPS_PROXY: s.proxyUrl, REQUEST_METHOD: 'GET'}), route: viaProxy},
  ];
  for (const c of cases) {
    test(c.name, {skip: (kWine && c.linuxOnly) || false}, async (t) => {
      const {standin} = shared;
      standin.serve({json: kEmptyAnswer});
      const result = await run(t, ['x'], c.env(standin), c.route === direct);
      if (result === null) return;
      assertSuccess(result, urlLine('x') + kEmptyReport);
      assert.deepEqual(routes(standin), [c.route]);
      assert.equal(standin.connects.length, c.route === direct ? 0 : 1);
      assert.equal(standin.requests[0].servername, 'api.github.com');
    });
  }
});

describe('the route of an http URL that a redirect brings', () => {
  const kPlain = 'http://redirect.example/plain';
  const cgiRefusal = `Get "${kPlain}": ` +
    'HTTP_PROXY is not trusted in a CGI environment (REQUEST_METHOD is set)';
  // location: where the first answer sends the program; route: where that request goes, or
  // message: the run fails before it is sent.
  const cases = [
    {name: 'HTTP_PROXY', env: (s) => ({HTTP_PROXY: s.proxyUrl}), route: 'proxy'},
    {name: 'only HTTPS_PROXY set: direct', env: () => ({}), route: 'direct http'},
    {name: 'NO_PROXY names the http host',
      env: (s) => ({HTTP_PROXY: s.proxyUrl, NO_PROXY: 'redirect.example'}), route: 'direct http'},
    {name: 'CGI: REQUEST_METHOD with HTTP_PROXY refuses the proxy',
      env: (s) => ({HTTP_PROXY: s.proxyUrl, REQUEST_METHOD: 'GET'}), message: cgiRefusal},
    {name: 'CGI: REQUEST_METHOD with http_proxy refuses the proxy',
      env: (s) => ({http_proxy: s.proxyUrl, REQUEST_METHOD: 'POST'}), message: cgiRefusal},
    {name: 'CGI: REQUEST_METHOD empty is no CGI',
      env: (s) => ({HTTP_PROXY: s.proxyUrl, REQUEST_METHOD: ''}), route: 'proxy'},
    {name: 'CGI: REQUEST_METHOD, the http host in NO_PROXY: direct, no refusal',
      env: (s) => ({HTTP_PROXY: s.proxyUrl, NO_PROXY: 'redirect.example', REQUEST_METHOD: 'GET'}),
      route: 'direct http'},
    {name: 'CGI: REQUEST_METHOD, a loopback http URL: direct, no refusal',
      env: (s) => ({HTTP_PROXY: s.proxyUrl, REQUEST_METHOD: 'GET'}),
      location: (s) => `http://127.0.0.1:${s.httpPort}/plain`, route: 'direct http'},
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const {standin} = shared;
      const location = c.location?.(standin) ?? kPlain;
      const expectsDirect = c.route === 'direct http' && !location.startsWith('http://127.');
      standin.serve({responses: [{status: 302, headers: [['Location', location]]},
        {json: kEmptyAnswer}]});
      const result = await run(t, ['x'], {HTTPS_PROXY: standin.proxyUrl, ...c.env(standin)},
          expectsDirect);
      if (result === null) return;
      if (c.message !== undefined) {
        assert.equal(fatalMessage(result), c.message);
        assert.equal(result.stdout.toString('latin1'), urlLine('x'));
        assert.deepEqual(routes(standin), ['CONNECT api.github.com:443']);
        return;
      }
      assertSuccess(result, urlLine('x') + kEmptyReport);
      assert.deepEqual(routes(standin), ['CONNECT api.github.com:443', c.route]);
      assert.equal(standin.requests[1].target, c.route === 'proxy' ? location : '/plain');
    });
  }
});

describe('waiting', () => {
  // The handshake limit is the program's own 10 s, which the test cannot shorten; the bounds here
  // only keep a hung run from hanging the suite.
  test('a TLS handshake that never completes fails the request', {timeout: 60000}, async (t) => {
    const {standin} = shared;
    standin.serve({tunnel: 'silent'});
    const result = await run(t, ['x'], {HTTPS_PROXY: standin.proxyUrl}, false, {timeoutMs: 30000});
    assert.equal(fatalMessage(result),
        `Get "${kPrefix}x": TLS handshake timed out after 10 seconds`);
    assert.equal(result.stdout.toString('latin1'), urlLine('x'));
    assert.deepEqual(standin.requests, []);
  });

  // Longer than the handshake limit, so that it shows the limit begins with the handshake, not
  // with the connection to the proxy.
  test('a proxy that answers CONNECT after a delay is waited for', {timeout: 60000}, async (t) => {
    const {standin} = shared;
    standin.serve({alpn: 'http/1.1', json: kEmptyAnswer, connectDelayMs: 12000});
    const result = await run(t, ['x'], {HTTPS_PROXY: standin.proxyUrl}, false, {timeoutMs: 30000});
    assertSuccess(result, urlLine('x') + kEmptyReport);
    assert.equal(standin.requests.length, 1);
  });

  // Longer than the handshake limit, so that it shows the limit ends with the handshake.
  test('a response head that comes after a delay is waited for', {timeout: 60000}, async (t) => {
    const {standin} = shared;
    standin.serve({alpn: 'http/1.1', json: kEmptyAnswer, delayMs: 12000});
    const result = await run(t, ['x'], {HTTPS_PROXY: standin.proxyUrl}, false, {timeoutMs: 30000});
    assertSuccess(result, urlLine('x') + kEmptyReport);
    assert.equal(standin.requests.length, 1);
  });
});

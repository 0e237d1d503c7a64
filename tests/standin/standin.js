'use strict';
// A stand-in for the GitHub search service, for the end-to-end tests, the demo and the benchmarks.
//
// It makes a throw-away test CA and a server certificate for api.github.com (and a few names for
// redirect tests) when it starts, then listens on 127.0.0.1:
//   - an HTTP proxy: CONNECT to any host:port is tunnelled to the TLS port; an absolute-form
//     request (a plain http URL) is answered directly; the same proxy behind TLS (an https proxy
//     URL, on localhost, with the server certificate);
//   - a SOCKS5 proxy that tunnels every CONNECT to the TLS port as well;
//   - the TLS port: h2 and http/1.1 by ALPN;
//   - a plain http port, for direct http requests;
//   - on request (listenDirect), the TLS port and the plain http port once more on ports 443 and 80
//     of a loopback address, for a program whose host names resolve to that address.
// Every request is answered from the scenario that the test chose, and recorded.
//
// HTTP/1.1 is read and written on the raw socket, so that any byte of a request target (a raw space,
// 0xFF) is seen as sent and broken responses can be written byte for byte. HTTP/2 goes through our
// own minimal server (h2raw.js), since node:http2 resets a stream whose :path holds a raw space
// before anyone sees it; a scenario may choose node:http2 instead, as a second opinion.
//
// In-process use:
//   const standin = await require('./standin.js').start();
//   standin.serve({alpn: 'http/1.1', status: 403, reason: 'Rate Limit'});
//   ... run the program with standin.env() ...
//   standin.requests, standin.connects; standin.reset(); await standin.stop();
//   await standin.listenDirect('127.77.4.43');  // then https://NAME, http://NAME reach it directly
//
// As a program (for scripts): node standin.js [--body-file F] [--scenario JSON] [--ready-file F]
//   [--control]. It writes a JSON line with its addresses to stdout (and to the ready file) once it
//   listens, and runs until SIGTERM, SIGINT or the end of stdin when stdin is a pipe. With
//   --control it also listens for POST /scenario, GET /requests and POST /reset.
//
// A scenario is one response for every request, or {responses: [...]} (request i gets response i,
// the last one repeating), or {respond: (request, index) => response}; beside those:
//   alpn      'h2' | 'http/1.1' | ['h2', 'http/1.1'] (the default): the protocols the TLS port selects
//   h2        'node': serve h2 with node:http2 rather than h2raw.js (which takes any byte in any
//             field)
//   tunnel    'silent': the proxy answers CONNECT, then never answers the TLS handshake
//   connectResponse  raw bytes the HTTP proxy answers every CONNECT with, instead of tunnelling
//   connectDelayMs  wait before the HTTP proxy answers a CONNECT
//   tlsVersion  'TLSv1.1': the proxy tunnels to a TLS port that speaks TLS 1.1 alone (with the
//             ciphers of that version, which need security level 0); standin.legacyTlsPort is
//             undefined where this Node cannot make one
//   certificate  'wrong-host' | 'expired' | 'self-signed' | 'untrusted-ca': the certificate the TLS
//             port presents instead of its own: one for another name (wrong.example) from the test
//             CA, one for the right names whose validity ended in 2020, a self-signed one for the
//             right names, one for the right names from the CA that nothing trusts
//             'client-auth-ca' | 'no-cert-sign-ca': a sound certificate for the right names from a
//             CA of its own (standin.caFileOf(kind)) that may not anchor a server's chain: its
//             extended key usage is client authentication alone, or it may not sign certificates
//             the kinds that standin.makeChain() names: a fresh chain's server certificate, sent
//             with its intermediate or alone
// A response:
//   status, reason (http/1.1 only; default the standard phrase)
//   headers   [[name, value], ...] in order; default a JSON Content-Type. Content-Length,
//             Connection and Transfer-Encoding are added as the framing needs.
//   body      string | Buffer | {base64} | {latin1};  json (any value, serialised);  bodyFile (path)
//   gzip      true or the Content-Encoding value to send ('GZip'); the body goes compressed. The
//             field is added unless headers already has one (in any letter case).
//   contentLength  false: no Content-Length, the end of the body is the end of the connection
//             (http/1.1) or of the stream (h2)
//   delayMs   wait before the response head
//   truncateAfter  send only N bytes of the body (Content-Length still gives the whole length,
//             unless contentLength is false), then close the connection
//   keepOpen  send the body and then neither end the response nor close the connection
//   raw       http/1.1 only: these bytes are the whole response; the connection is then closed,
//             or kept open with keepOpen
//   abrupt    with truncateAfter or raw: end the TCP connection without TLS's close_notify
//   frames    h2 only, the raw server (h2raw.js): the frames of this script, in place of a
//             response (see playFrames there), so that any rule of the protocol can be broken
//   reset     with truncateAfter or raw: end the connection with a TCP reset instead of closing
//             it, once the bytes are out; through the HTTP, https or SOCKS5 proxy, the client's
//             connection to the proxy is reset in turn
// A request record: {via, tunnel, servername, protocol, method, target, headers, head}:
//   via        'connect' | 'socks5' | 'tls' (direct) | 'proxy' (absolute-form) | 'http' (direct)
//   tunnel     the host:port that the proxy was asked for, for tunnelled requests
//   target     the request target (http/1.1) or :path (h2) as a latin1 string: one char per byte
//   headers    [[name, value], ...] as received; for h2 the pseudo-header fields come first
//   head       http/1.1: the whole request head, latin1
// A CONNECT record: {via: 'connect', line, headers} or {via: 'socks5', target}.

const childProcess = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const http2 = require('node:http2');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const tls = require('node:tls');
const zlib = require('node:zlib');

const {serveRawH2, closeWithoutNotify} = require('./h2raw.js');

const kServerNames = ['api.github.com', 'redirect.example', 'other.example', 'localhost'];
const kNoBodyStatuses = new Set([204, 304]);
const kResetDelayMs = 100;

function openssl(dir, args) {
  childProcess.execFileSync('openssl', args, {cwd: dir, stdio: ['ignore', 'ignore', 'pipe']});
}

// The extensions of a sound CA.
const kCaExtensions = ['basicConstraints=critical,CA:TRUE', 'keyUsage=critical,keyCertSign,cRLSign'];
// The CAs that a certificate store must not take as the anchor of a server's chain, by the
// certificate kind that they sign: one whose extended key usage is client authentication alone,
// and one whose key usage does not allow signing certificates.
const kFlawedCas = new Map([
  ['client-auth-ca', [...kCaExtensions, 'extendedKeyUsage=clientAuth']],
  ['no-cert-sign-ca', ['basicConstraints=critical,CA:TRUE', 'keyUsage=critical,digitalSignature']],
]);

// openssl's options for a new key in `keyFile`: P-256, or RSA where `kind` is 'rsa'.
function newKey(keyFile, kind = 'ec') {
  const type = kind === 'rsa' ? ['rsa:2048'] : ['ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1'];
  return ['-newkey', ...type, '-nodes', '-keyout', keyFile];
}

function makeCa(dir, name, subject, extensions, caKey) {
  openssl(dir, [
    'req', '-x509', ...newKey(`${name}.key`, caKey), '-out', `${name}.pem`, '-days', '2',
    '-subj', subject, ...extensions.flatMap((extension) => ['-addext', extension]),
  ]);
  return path.join(dir, `${name}.pem`);
}

// The names of the stand-in's server certificate, as openssl's subjectAltName extension.
function serverNames() {
  return kServerNames.map((n) => `DNS:${n}`).concat('IP:127.0.0.1').join(',');
}

// The configuration of `openssl ca`, which alone can date a certificate in the past.
const kCaConfig = `[ca]
default_ca = test_ca
[test_ca]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any_name
[any_name]
commonName = supplied
`;

// Makes one of the certificates that a scenario's `certificate` names, in `dir` beside the CAs
// that makeCertificates made there, a CA of its own with a key of `caKey`. Returns {key, cert}.
function makeHostileCertificate(dir, kind, caKey) {
  const name = `hostile-${kind}`;
  const ext = `${name}.ext`;
  const names = kind === 'wrong-host' ? 'DNS:wrong.example' : serverNames();
  fs.writeFileSync(path.join(dir, ext), `subjectAltName=${names}\nbasicConstraints=CA:FALSE\n`);
  const subject = kind === 'wrong-host' ? '/CN=wrong.example' : '/CN=api.github.com';
  if (kFlawedCas.has(kind)) {
    // A CA of its own, with the flaw that the kind names, signs a certificate that is sound.
    const caFile = makeCa(dir, name, `/CN=stand-in ${kind} ${path.basename(dir)}`,
        kFlawedCas.get(kind), caKey);
    openssl(dir, ['req', ...newKey(`${name}-server.key`), '-out', `${name}.csr`, '-subj', subject]);
    openssl(dir, ['x509', '-req', '-in', `${name}.csr`, '-CA', caFile, '-CAkey', `${name}.key`,
      '-CAcreateserial', '-out', `${name}-server.pem`, '-days', '2', '-extfile', 'server.ext']);
    return {
      key: fs.readFileSync(path.join(dir, `${name}-server.key`)),
      cert: fs.readFileSync(path.join(dir, `${name}-server.pem`)),
      caFile,
    };
  }
  if (kind === 'self-signed') {
    openssl(dir, ['req', '-x509', ...newKey(`${name}.key`), '-out', `${name}.pem`, '-days', '2', '-subj', subject,
      '-addext', `subjectAltName=${names}`]);
  } else {
    openssl(dir, ['req', ...newKey(`${name}.key`), '-out', `${name}.csr`, '-subj', subject]);
    const ca = kind === 'untrusted-ca' ? 'other-ca' : 'ca';
    if (kind === 'expired') {
      fs.writeFileSync(path.join(dir, 'ca.cnf'), kCaConfig);
      fs.writeFileSync(path.join(dir, 'index.txt'), '');
      fs.writeFileSync(path.join(dir, 'serial'), '01\n');
      openssl(dir, ['ca', '-batch', '-config', 'ca.cnf', '-cert', `${ca}.pem`, '-keyfile',
        `${ca}.key`, '-in', `${name}.csr`, '-out', `${name}.pem`, '-startdate',
        '20200101000000Z', '-enddate', '20200102000000Z', '-extfile', ext, '-notext']);
    } else if (kind === 'wrong-host' || kind === 'untrusted-ca') {
      openssl(dir, ['x509', '-req', '-in', `${name}.csr`, '-CA', `${ca}.pem`, '-CAkey',
        `${ca}.key`, '-CAcreateserial', '-out', `${name}.pem`, '-days', '2', '-extfile', ext]);
    } else {
      throw new Error(`stand-in: no such certificate: ${kind}`);
    }
  }
  return {
    key: fs.readFileSync(path.join(dir, `${name}.key`)),
    cert: fs.readFileSync(path.join(dir, `${name}.pem`)),
  };
}

// Makes a fresh chain in `dir`, its files named after `name`: a root, an intermediate that it
// signs, and a sound server certificate that the intermediate signs. None names an address to
// fetch an issuer or a revocation list from: a chain engine may wait on one for ever. Returns the
// PEM files of the three and the key of the last; the CAs' keys are of `caKey`.
function makeChainFiles(dir, name, caKey) {
  const subject = (role) => `/CN=stand-in chain ${name} ${role} ${path.basename(dir)}`;
  const root = makeCa(dir, `${name}-root`, subject('root'), kCaExtensions, caKey);
  fs.writeFileSync(path.join(dir, `${name}-intermediate.ext`),
      `${kCaExtensions.join('\n')}\nsubjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n`);
  const sign = (csr, ca, ext, out) => openssl(dir, ['x509', '-req', '-in', csr, '-CA', `${ca}.pem`,
    '-CAkey', `${ca}.key`, '-CAcreateserial', '-out', out, '-days', '2', '-extfile', ext]);
  openssl(dir, ['req', ...newKey(`${name}-intermediate.key`, caKey), '-out', `${name}-intermediate.csr`,
    '-subj', subject('intermediate')]);
  sign(`${name}-intermediate.csr`, `${name}-root`, `${name}-intermediate.ext`,
      `${name}-intermediate.pem`);
  openssl(dir, ['req', ...newKey(`${name}-leaf.key`), '-out', `${name}-leaf.csr`,
    '-subj', '/CN=api.github.com']);
  // No key usage, which a server's certificate may leave out: so nothing but where it is kept
  // stops the leaf from passing for a CA of its own.
  fs.writeFileSync(path.join(dir, `${name}-leaf.ext`),
      `subjectAltName=${serverNames()}\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n`);
  sign(`${name}-leaf.csr`, `${name}-intermediate`, `${name}-leaf.ext`, `${name}-leaf.pem`);
  return {
    root,
    intermediate: path.join(dir, `${name}-intermediate.pem`),
    leaf: path.join(dir, `${name}-leaf.pem`),
    key: fs.readFileSync(path.join(dir, `${name}-leaf.key`)),
  };
}

// Ends the TCP connection under `socket` (a TLS socket's own, or a plain one) with a reset, a
// moment after the last write: a reset that reaches the peer before it has read the bytes ahead
// of it can read there as a plain end of the stream.
function resetConnection(socket) {
  const tcp = socket._parent ?? socket;
  setTimeout(() => {
    if (!tcp.destroyed) tcp.resetAndDestroy();
  }, kResetDelayMs);
}

// Makes the test CA, a second CA that nothing trusts, and the server certificate.
function makeCertificates(dir, caKey) {
  // Each stand-in's CA has a name of its own: a store that keeps roots between runs (a reused
  // wine prefix) must not take an earlier run's CA, of the same name, for this one.
  const caFile = makeCa(dir, 'ca', `/CN=issue-report stand-in test CA ${path.basename(dir)}`,
      kCaExtensions, caKey);
  const untrustedCaFile = makeCa(dir, 'other-ca', '/CN=issue-report stand-in other CA',
      kCaExtensions, caKey);
  fs.writeFileSync(path.join(dir, 'server.ext'),
      `subjectAltName=${serverNames()}\nbasicConstraints=CA:FALSE\n` +
      'keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n');
  openssl(dir, [
    'req', ...newKey('server.key'), '-out', 'server.csr', '-subj', '/CN=api.github.com',
  ]);
  openssl(dir, [
    'x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'server.ext',
  ]);
  return {
    caFile,
    untrustedCaFile,
    key: fs.readFileSync(path.join(dir, 'server.key')),
    cert: fs.readFileSync(path.join(dir, 'server.pem')),
  };
}

function bytes(value) {
  if (value === undefined || value === null) return Buffer.alloc(0);
  if (Buffer.isBuffer(value)) return value;
  if (typeof value === 'string') return Buffer.from(value, 'utf8');
  if (value.base64 !== undefined) return Buffer.from(value.base64, 'base64');
  if (value.latin1 !== undefined) return Buffer.from(value.latin1, 'latin1');
  throw new Error(`stand-in: not a byte value: ${JSON.stringify(value)}`);
}

function headersOf(response) {
  if (response.headers === undefined) return [['Content-Type', 'application/json; charset=utf-8']];
  if (Array.isArray(response.headers)) return response.headers;
  return Object.entries(response.headers);
}

// Works out what a response puts on the wire, whatever the protocol:
// {status, reason, headers, body, framing, cut}, where framing is 'length' (a Content-Length),
// 'close' (none; the end of the connection or stream ends the body), 'open' (the body is never
// ended) or 'none' (a status without a body), and cut is the number of body bytes sent before the
// connection is closed, when the body is cut short.
function planOf(response) {
  const status = response.status ?? 200;
  const plan = {
    status,
    reason: response.reason ?? http.STATUS_CODES[status] ?? '',
    headers: [...headersOf(response)],
    body: Buffer.alloc(0),
    framing: 'length',
    cut: response.truncateAfter,
    reset: Boolean(response.reset),
  };
  if (kNoBodyStatuses.has(status)) {
    plan.framing = 'none';
    return plan;
  }
  if (response.bodyFile !== undefined) plan.body = fs.readFileSync(response.bodyFile);
  else if (response.json !== undefined) plan.body = Buffer.from(JSON.stringify(response.json));
  else plan.body = bytes(response.body);
  if (response.gzip) {
    plan.body = zlib.gzipSync(plan.body);
    if (!plan.headers.some(([name]) => name.toLowerCase() === 'content-encoding')) {
      plan.headers.push(['Content-Encoding', response.gzip === true ? 'gzip' : response.gzip]);
    }
  }
  if (response.keepOpen) plan.framing = 'open';
  else if (response.contentLength === false) plan.framing = 'close';
  return plan;
}

// Writes a planned response on an h2 stream: node:http2's, wrapped, or the raw one's.
function writeH2(stream, plan) {
  const fields = [[':status', String(plan.status)]];
  for (const [name, value] of plan.headers) fields.push([name.toLowerCase(), String(value)]);
  if (plan.framing === 'length') fields.push(['content-length', String(plan.body.length)]);
  stream.respond(fields, plan.framing === 'none');
  if (plan.framing === 'none') return;
  if (plan.cut !== undefined) {
    const end = plan.reset ? () => stream.reset() : () => setImmediate(() => stream.destroy());
    stream.write(plan.body.subarray(0, plan.cut), end);
  } else if (plan.framing === 'open') {
    stream.write(plan.body);
  } else {
    stream.end(plan.body);
  }
}

// node:http2's stream in the shape that writeH2 uses.
function nodeH2Stream(stream) {
  return {
    respond(fields, endStream) {
      const object = {};
      for (const [name, value] of fields) {
        object[name] = name in object ? [].concat(object[name], value) : value;
      }
      stream.respond(object, {endStream});
    },
    write: (data, callback) => stream.write(data, callback),
    end: (data) => stream.end(data),
    destroy: () => stream.session.destroy(),
    reset: () => stream.session.socket.standinReset(),
  };
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Splits a request head (latin1, up to and including the empty line) into its parts.
function parseHead(head) {
  const lines = head.split('\r\n').filter((line) => line !== '');
  const requestLine = lines[0] ?? '';
  const first = requestLine.indexOf(' ');
  const last = requestLine.lastIndexOf(' ');
  const headers = lines.slice(1).map((line) => {
    const colon = line.indexOf(':');
    return colon < 0 ? [line, ''] : [line.slice(0, colon), line.slice(colon + 1).trim()];
  });
  return {
    method: first < 0 ? requestLine : requestLine.slice(0, first),
    target: first < 0 || last <= first ? '' : requestLine.slice(first + 1, last),
    headers,
  };
}

// Reads request heads off a raw socket, one at a time, and hands each to `onHead`, which returns a
// promise of whether the connection may carry another request.
function readHeads(socket, initial, onHead) {
  let buffered = initial;
  let busy = false;
  let finished = false;
  const pump = async () => {
    while (!busy && !finished && !socket.destroyed) {
      const end = buffered.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = buffered.subarray(0, end + 4).toString('latin1');
      buffered = buffered.subarray(end + 4);
      busy = true;
      const again = await onHead(head).catch((err) => {
        socket.destroy();
        console.error(`stand-in: ${err.stack}`);
        return false;
      });
      busy = false;
      finished = !again;
    }
  };
  socket.on('data', (data) => {
    buffered = Buffer.concat([buffered, data]);
    pump();
  });
  socket.resume();
  pump();
}

class StandIn {
  constructor({caKey = 'ec'} = {}) {
    this.caKey_ = caKey;
    this.requests = [];
    this.connects = [];
    this.scenario_ = {};
    this.served_ = 0;
    this.sockets_ = new Set();
    this.tunnels_ = new Map();  // local port of a tunnel's socket to the TLS port -> tunnel record
    this.hostileContexts_ = new Map();  // a scenario's certificate -> its TLS context
    this.hostileCaFiles_ = new Map();  // a scenario's certificate -> the file of its own CA
  }

  // Sets the scenario for the requests that follow; see the top of this file.
  serve(scenario) {
    this.scenario_ = scenario ?? {};
    this.served_ = 0;
    const kind = this.scenario_.certificate;
    if (kind !== undefined && !this.hostileContexts_.has(kind)) {
      const made = makeHostileCertificate(this.dir, kind, this.caKey_);
      this.hostileContexts_.set(kind, tls.createSecureContext(made));
      this.hostileCaFiles_.set(kind, made.caFile);
    }
  }

  // Makes a fresh chain of a root, an intermediate and a server certificate for the right names,
  // for tests of a certificate store whose cases must not share a CA. Returns the PEM files
  // {root, intermediate, leaf} and the `certificate` of a scenario that presents the chain:
  // {withIntermediate, leafOnly}, the server certificate sent with its intermediate or alone.
  makeChain() {
    this.chains_ = (this.chains_ ?? 0) + 1;
    const name = `chain${this.chains_}`;
    const files = makeChainFiles(this.dir, name, this.caKey_);
    const leaf = fs.readFileSync(files.leaf);
    const intermediate = fs.readFileSync(files.intermediate);
    const kinds = {withIntermediate: `${name}-with-intermediate`, leafOnly: `${name}-leaf-only`};
    this.hostileContexts_.set(kinds.withIntermediate,
        tls.createSecureContext({key: files.key, cert: Buffer.concat([leaf, intermediate])}));
    this.hostileContexts_.set(kinds.leafOnly, tls.createSecureContext({key: files.key, cert: leaf}));
    return {root: files.root, intermediate: files.intermediate, leaf: files.leaf, ...kinds};
  }

  // The CA file of a certificate kind that has a CA of its own (after serve() has named it).
  caFileOf(kind) {
    return this.hostileCaFiles_.get(kind);
  }

  // Forgets the requests seen, closes every open connection and goes back to the empty scenario.
  reset() {
    this.requests = [];
    this.connects = [];
    this.serve({});
    for (const socket of this.sockets_) socket.destroy();
  }

  // The environment that sends the program through the proxy and trusts the test CA.
  env() {
    return {HTTPS_PROXY: this.proxyUrl, SSL_CERT_FILE: this.caFile};
  }

  info() {
    return {
      proxyUrl: this.proxyUrl, httpsProxyUrl: this.httpsProxyUrl, socksUrl: this.socksUrl,
      caFile: this.caFile,
      untrustedCaFile: this.untrustedCaFile, proxyPort: this.proxyPort, socksPort: this.socksPort,
      tlsPort: this.tlsPort, httpPort: this.httpPort, controlUrl: this.controlUrl,
    };
  }

  async start_() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'issue-report-standin-'));
    const certs = makeCertificates(this.dir, this.caKey_);
    this.caFile = certs.caFile;
    this.untrustedCaFile = certs.untrustedCaFile;

    this.h2_ = http2.createServer();
    this.h2_.on('stream', (stream, headers, flags, rawHeaders) => {
      stream.on('error', () => {});
      const fields = [];
      for (let i = 0; i < rawHeaders.length; i += 2) fields.push([rawHeaders[i], rawHeaders[i + 1]]);
      this.onH2Request_(fields, nodeH2Stream(stream), stream.session.socket.standinMeta)
          .catch((err) => this.failed_(err, () => stream.destroy()));
    });
    this.h2_.on('sessionError', () => {});

    this.certs_ = certs;
    this.tls_ = this.makeTlsServer_();
    this.legacyTls_ = this.makeLegacyTlsServer_();
    this.proxy_ = net.createServer((socket) => this.onProxy_(socket));
    this.tlsProxy_ = tls.createServer({key: certs.key, cert: certs.cert});
    this.tlsProxy_.on('secureConnection', (socket) => {
      socket.on('error', () => {});
      this.onProxy_(socket);
    });
    this.tlsProxy_.on('tlsClientError', () => {});
    this.socks_ = net.createServer((socket) => this.onSocks_(socket));
    this.http_ = this.makeHttpServer_();
    for (const server of [this.tls_, this.legacyTls_, this.proxy_, this.tlsProxy_, this.socks_,
      this.http_].filter(Boolean)) {
      server.on('connection', (socket) => this.track_(socket));
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    }
    this.tlsPort = this.tls_.address().port;
    this.legacyTlsPort = this.legacyTls_?.address().port;
    this.proxyPort = this.proxy_.address().port;
    this.socksPort = this.socks_.address().port;
    this.httpPort = this.http_.address().port;
    this.proxyUrl = `http://127.0.0.1:${this.proxyPort}`;
    this.httpsProxyUrl = `https://localhost:${this.tlsProxy_.address().port}`;
    this.socksUrl = `socks5://127.0.0.1:${this.socksPort}`;
    return this;
  }

  // The TLS port's server: h2 and http/1.1 by the scenario's ALPN choice.
  makeTlsServer_() {
    const server = tls.createServer({
      key: this.certs_.key,
      cert: this.certs_.cert,
      ALPNCallback: ({protocols}) => {
        const allowed = [].concat(this.scenario_.alpn ?? ['h2', 'http/1.1']);
        return protocols.find((p) => allowed.includes(p));
      },
      // The scenario's certificate, if it names one; the server's own otherwise.
      SNICallback: (servername, callback) => {
        callback(null, this.hostileContexts_.get(this.scenario_.certificate));
      },
    });
    server.on('secureConnection', (socket) => this.onTls_(socket));
    server.on('tlsClientError', () => {});
    return server;
  }

  // A TLS port that speaks TLS 1.1 and nothing newer, or null where this Node refuses to make one.
  makeLegacyTlsServer_() {
    let server;
    try {
      server = tls.createServer({key: this.certs_.key, cert: this.certs_.cert,
        minVersion: 'TLSv1.1', maxVersion: 'TLSv1.1', ciphers: 'DEFAULT@SECLEVEL=0'});
    } catch {
      return null;
    }
    server.on('secureConnection', (socket) => this.onTls_(socket));
    server.on('tlsClientError', () => {});
    return server;
  }

  // The plain http port's server.
  makeHttpServer_() {
    return net.createServer((socket) => {
      this.track_(socket);
      this.serveHttp1_(socket, Buffer.alloc(0), {via: 'http', tunnel: null, servername: null});
    });
  }

  // Listens on `address` (a loopback address) port 443 as the TLS port and port 80 as the plain
  // http port, so that a program whose host names resolve to that address reaches the stand-in
  // without a proxy. Requests there are recorded with via 'tls' and 'http'. Rejects when the
  // ports cannot be had (no right to bind them, or in use); nothing then stays listening.
  async listenDirect(address) {
    const servers = [[this.makeTlsServer_(), 443], [this.makeHttpServer_(), 80]];
    const listening = [];
    try {
      for (const [server, port] of servers) {
        server.on('connection', (socket) => this.track_(socket));
        await new Promise((resolve, reject) => {
          server.once('error', reject);
          server.listen(port, address, resolve);
        });
        listening.push(server);
      }
    } catch (err) {
      await Promise.all(listening.map((s) => new Promise((resolve) => s.close(resolve))));
      throw err;
    }
    this.direct_ = listening;
    this.directAddress = address;
  }

  // Closes every listener and connection and removes the certificates.
  async stop() {
    const servers = [this.tls_, this.legacyTls_, this.proxy_, this.tlsProxy_, this.socks_,
      this.http_, this.control_, ...(this.direct_ ?? [])];
    const closed = servers.filter(Boolean).map((s) => new Promise((resolve) => s.close(resolve)));
    for (const socket of this.sockets_) socket.destroy();
    await Promise.all(closed);
    fs.rmSync(this.dir, {recursive: true, force: true});
  }

  failed_(err, cleanUp) {
    console.error(`stand-in: ${err.stack}`);
    cleanUp();
  }

  track_(socket) {
    socket.setNoDelay(true);
    this.sockets_.add(socket);
    socket.on('close', () => this.sockets_.delete(socket));
    socket.on('error', () => {});
  }

  nextResponse_(request) {
    const index = this.served_++;
    const scenario = this.scenario_;
    if (typeof scenario.respond === 'function') return scenario.respond(request, index);
    if (Array.isArray(scenario.responses)) {
      return scenario.responses[Math.min(index, scenario.responses.length - 1)] ?? {};
    }
    return scenario;
  }

  // Ties the socket to the TLS port (the scenario's) to the proxy request that opened it.
  tunnelTo_(client, record, onOpen) {
    const port = this.scenario_.tlsVersion === 'TLSv1.1' ? this.legacyTlsPort : this.tlsPort;
    const upstream = net.connect(port, '127.0.0.1', () => {
      this.tunnels_.set(upstream.localPort, record);
      onOpen();
      upstream.pipe(client);
      client.pipe(upstream);
    });
    this.track_(upstream);
    // A reset of the connection to the TLS port is passed on as a reset of the client's, once
    // what came before it has been handed on.
    let resetting = false;
    upstream.on('error', (err) => {
      if (err.code !== 'ECONNRESET') return;
      resetting = true;
      const reset = () => resetConnection(client);
      if (client.writableLength > 0) client.once('drain', reset);
      else reset();
    });
    upstream.on('close', () => {
      if (!resetting) client.destroy();
    });
    client.on('close', () => upstream.destroy());
  }

  onProxy_(socket) {
    let buffered = Buffer.alloc(0);
    const onData = (data) => {
      buffered = Buffer.concat([buffered, data]);
      const end = buffered.indexOf('\r\n\r\n');
      if (end < 0) return;
      socket.off('data', onData);
      socket.pause();
      const head = buffered.subarray(0, end + 4).toString('latin1');
      const rest = buffered.subarray(end + 4);
      const request = parseHead(head);
      if (request.method !== 'CONNECT') {
        // An absolute-form request: a plain http URL, answered here.
        this.serveHttp1_(socket, buffered, {via: 'proxy', tunnel: null, servername: null});
        return;
      }
      this.connects.push({via: 'connect', line: head.split('\r\n')[0], headers: request.headers});
      const scenario = this.scenario_;
      if (scenario.connectResponse !== undefined) {
        socket.end(bytes(scenario.connectResponse));
        return;
      }
      const established = () => socket.write('HTTP/1.1 200 Connection established\r\n\r\n');
      if (scenario.tunnel === 'silent') {
        established();
        return;
      }
      const open = () => this.tunnelTo_(socket, {via: 'connect', tunnel: request.target}, () => {
        established();
        if (rest.length > 0) socket.unshift(rest);
      });
      if (scenario.connectDelayMs) sleep(scenario.connectDelayMs).then(open);
      else open();
    };
    socket.on('data', onData);
  }

  // A minimal SOCKS5 server: no authentication, CONNECT only.
  onSocks_(socket) {
    let buffered = Buffer.alloc(0);
    let greeted = false;
    const onData = (data) => {
      buffered = Buffer.concat([buffered, data]);
      if (!greeted) {
        if (buffered.length < 2 || buffered.length < 2 + buffered[1]) return;
        buffered = buffered.subarray(2 + buffered[1]);
        greeted = true;
        socket.write(Buffer.from([5, 0]));
      }
      if (buffered.length < 5) return;
      const type = buffered[3];
      const addressLength = type === 1 ? 4 : type === 4 ? 16 : 1 + buffered[4];
      if (buffered.length < 4 + addressLength + 2) return;
      socket.off('data', onData);
      socket.pause();
      const address = buffered.subarray(4, 4 + addressLength);
      const port = buffered.readUInt16BE(4 + addressLength);
      let host;
      if (type === 1) host = [...address].join('.');
      else if (type === 4) host = `[${address.toString('hex').match(/.{4}/g).join(':')}]`;
      else host = address.subarray(1).toString('latin1');
      const target = `${host}:${port}`;
      this.connects.push({via: 'socks5', target});
      const rest = buffered.subarray(4 + addressLength + 2);
      this.tunnelTo_(socket, {via: 'socks5', tunnel: target}, () => {
        socket.write(Buffer.from([5, 0, 0, 1, 127, 0, 0, 1, 0, 0]));
        if (rest.length > 0) socket.unshift(rest);
      });
    };
    socket.on('data', onData);
  }

  onTls_(socket) {
    socket.on('error', () => {});
    const tunnel = this.tunnels_.get(socket.remotePort) ?? {via: 'tls', tunnel: null};
    this.tunnels_.delete(socket.remotePort);
    const meta = {...tunnel, servername: socket.servername || null};
    if (socket.alpnProtocol === 'h2' && this.scenario_.h2 === 'node') {
      socket.standinMeta = meta;
      socket.standinReset = () => resetConnection(socket);
      this.h2_.emit('connection', socket);
    } else if (socket.alpnProtocol === 'h2') {
      serveRawH2(socket, (fields, stream) => this.onH2Request_(fields,
          {...stream, reset: () => resetConnection(socket)}, meta)
          .catch((err) => this.failed_(err, () => socket.destroy())));
    } else {
      this.serveHttp1_(socket, Buffer.alloc(0), meta);
    }
  }

  serveHttp1_(socket, initial, meta) {
    readHeads(socket, initial, async (head) => {
      const parsed = parseHead(head);
      const request = {
        ...meta, protocol: 'http/1.1', method: parsed.method, target: parsed.target,
        headers: parsed.headers, head,
      };
      this.requests.push(request);
      return this.writeHttp1_(socket, this.nextResponse_(request));
    });
  }

  // Writes one response; returns whether the connection may carry another request.
  async writeHttp1_(socket, response) {
    if (response.delayMs) await sleep(response.delayMs);
    if (response.raw !== undefined) {
      if (response.abrupt) {
        socket.write(bytes(response.raw), () => closeWithoutNotify(socket));
        return false;
      }
      if (response.reset) {
        socket.write(bytes(response.raw), () => resetConnection(socket));
        return false;
      }
      socket.write(bytes(response.raw));
      if (!response.keepOpen) socket.end();
      return false;
    }
    const plan = planOf(response);
    const framing = {
      length: [['Content-Length', String(plan.body.length)]],
      close: [['Connection', 'close']],
      open: [['Transfer-Encoding', 'chunked']],
      none: [],
    }[plan.framing];
    const head = [`HTTP/1.1 ${plan.status} ${plan.reason}`,
      ...plan.headers.concat(framing).map(([n, v]) => `${n}: ${v}`), '', ''].join('\r\n');
    socket.write(Buffer.from(head, 'latin1'));
    if (plan.cut !== undefined && plan.reset) {
      const cut = plan.body.subarray(0, plan.cut);
      socket.write(cut, () => resetConnection(socket));
      return false;
    }
    if (plan.cut !== undefined && response.abrupt) {
      socket.write(plan.body.subarray(0, plan.cut), () => closeWithoutNotify(socket));
      return false;
    }
    if (plan.cut !== undefined) {
      socket.end(plan.body.subarray(0, plan.cut));
      return false;
    }
    if (plan.framing === 'open') {
      socket.write(`${plan.body.length.toString(16)}\r\n`);
      socket.write(plan.body);
      socket.write('\r\n');
      return false;
    }
    socket.write(plan.body);
    if (plan.framing === 'close') socket.end();
    return plan.framing !== 'close';
  }

  // Records an h2 request and answers it; `fields` are the header fields in order, pseudo-header
  // fields first.
  async onH2Request_(fields, stream, meta) {
    const field = (name) => (fields.find(([n]) => n === name) ?? [])[1];
    const request = {
      ...meta, protocol: 'h2', method: field(':method'), target: field(':path'), headers: fields,
      head: null,
    };
    this.requests.push(request);
    const response = this.nextResponse_(request);
    if (response.delayMs) await sleep(response.delayMs);
    if (response.frames !== undefined) await stream.play(response.frames);
    else writeH2(stream, planOf(response));
  }

  // The control port of the program form: POST /scenario, GET /requests, POST /reset.
  async listenControl_() {
    this.control_ = http.createServer((req, res) => {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        const reply = (status, value) => {
          res.writeHead(status, {'Content-Type': 'application/json'});
          res.end(JSON.stringify(value));
        };
        try {
          if (req.method === 'POST' && req.url === '/scenario') {
            this.serve(JSON.parse(Buffer.concat(chunks).toString() || '{}'));
            reply(200, {});
          } else if (req.method === 'GET' && req.url === '/requests') {
            reply(200, {requests: this.requests, connects: this.connects});
          } else if (req.method === 'POST' && req.url === '/reset') {
            this.reset();
            reply(200, {});
          } else {
            reply(404, {error: 'not found'});
          }
        } catch (err) {
          reply(400, {error: err.message});
        }
      });
    });
    this.control_.on('connection', (socket) => socket.on('error', () => {}));
    await new Promise((resolve) => this.control_.listen(0, '127.0.0.1', resolve));
    this.controlUrl = `http://127.0.0.1:${this.control_.address().port}`;
  }
}

// Starts a stand-in and resolves to it once every port listens. With {caKey: 'rsa'} its CAs sign
// with RSA keys instead of P-256 ones: wine's chain engine refuses a sound P-256 signature whose
// r or s is shorter than 32 bytes, one signature in about 128.
async function start(options = {}) {
  return new StandIn(options).start_();
}

async function main(argv) {
  const option = (name) => {
    const i = argv.indexOf(name);
    return i < 0 ? undefined : argv[i + 1];
  };
  const standin = await start();
  if (argv.includes('--control')) await standin.listenControl_();
  const scenario = option('--scenario');
  const bodyFile = option('--body-file');
  if (scenario !== undefined) standin.serve(JSON.parse(scenario));
  else if (bodyFile !== undefined) standin.serve({bodyFile: path.resolve(bodyFile)});
  const line = `${JSON.stringify(standin.info())}\n`;
  const readyFile = option('--ready-file');
  if (readyFile !== undefined) {
    fs.writeFileSync(`${readyFile}.tmp`, line);
    fs.renameSync(`${readyFile}.tmp`, readyFile);
  }
  process.stdout.write(line);
  let stopping = false;
  const stop = () => {
    if (stopping) return;
    stopping = true;
    standin.stop().then(() => process.exit(0));
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  if (!process.stdin.isTTY && fs.fstatSync(0).isFIFO()) {
    process.stdin.on('end', stop).resume();
  }
}

module.exports = {start};

if (require.main === module) {
  main(process.argv.slice(2)).catch((err) => {
    console.error(`stand-in: ${err.stack}`);
    process.exit(1);
  });
}

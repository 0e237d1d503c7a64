'use strict';
// Checks the stand-in's own HTTP/2 server against node:http2's client: HPACK (the Huffman code for
// every byte a field value may hold, the dynamic table across requests) and flow control.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http2 = require('node:http2');
const {after, before, test} = require('node:test');

const {huffmanLengths} = require('./h2raw.js');
const {start} = require('./standin.js');

let standin;
let client;

before(async () => {
  standin = await start();
  // An address, not a name: a name may resolve to the other family, where nothing listens.
  client = http2.connect(`https://127.0.0.1:${standin.tlsPort}`,
      {ca: fs.readFileSync(standin.caFile), servername: 'localhost'});
});

after(async () => {
  client.close();
  await standin.stop();
});

// Sets the scenario and forgets the requests seen, keeping the client's connection.
function serve(scenario) {
  standin.serve(scenario);
  standin.requests = [];
}

// Sends one request; resolves to {status, body}.
function get(headers) {
  return new Promise((resolve, reject) => {
    const req = client.request({':path': '/x', ...headers});
    const chunks = [];
    let status;
    req.on('response', (h) => { status = h[':status']; });
    req.on('data', (d) => chunks.push(d));
    req.on('end', () => resolve({status, body: Buffer.concat(chunks)}));
    req.on('error', reject);
    req.end();
  });
}

test('the Huffman code is complete', () => {
  const lengths = huffmanLengths();
  assert.equal(lengths.length, 257);
  assert.equal(lengths.reduce((sum, length) => sum + 2 ** -length, 0), 1);
});

test('every byte that a field value may hold arrives as sent', async () => {
  serve({body: 'ok'});
  // The letters around each byte make the Huffman form the shorter one, so the client uses it.
  const values = [];
  for (let b = 0; b < 256; b++) {
    if (b === 9 || (b >= 0x20 && b !== 0x7f)) {
      values.push(`${'a'.repeat(40)}${String.fromCharCode(b, b)}${'e'.repeat(40)}`);
    }
  }
  for (const value of values) await get({'x-value': value});
  const received = standin.requests.map((r) => r.headers.find(([n]) => n === 'x-value')[1]);
  assert.deepEqual(received, values);
});

test('fields indexed by one request are read back by the next', async () => {
  serve({body: 'ok'});
  for (let i = 0; i < 3; i++) await get({'x-repeated': 'same value', 'x-count': String(i)});
  assert.deepEqual(standin.requests.map((r) => r.headers.filter(([n]) => n.startsWith('x-'))), [
    [['x-repeated', 'same value'], ['x-count', '0']],
    [['x-repeated', 'same value'], ['x-count', '1']],
    [['x-repeated', 'same value'], ['x-count', '2']],
  ]);
});

test('a body larger than the first flow-control window arrives whole', async () => {
  const body = Buffer.alloc(300000, 'x');
  serve({body});
  const response = await get({});
  assert.equal(response.status, 200);
  assert.ok(response.body.equals(body));
});

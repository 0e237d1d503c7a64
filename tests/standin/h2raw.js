'use strict';
// A minimal HTTP/2 server connection on a raw socket, with its own HPACK decoder. node:http2
// refuses a request whose :path holds a raw space (the stream is reset before any handler sees
// it); this one takes every byte of every field as sent, so the stand-in can show what the program
// put on the wire. One connection, any number of streams, flow control honoured, no server push,
// no priorities. Header fields go out as literals without indexing and without Huffman coding.

const kPreface = Buffer.from('PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n', 'latin1');
const kFrame = {DATA: 0, HEADERS: 1, RST_STREAM: 3, SETTINGS: 4, PING: 6, GOAWAY: 7,
  WINDOW_UPDATE: 8, CONTINUATION: 9};
const kFlag = {END_STREAM: 0x1, ACK: 0x1, END_HEADERS: 0x4, PADDED: 0x8, PRIORITY: 0x20};
const kSetting = {HEADER_TABLE_SIZE: 1, INITIAL_WINDOW_SIZE: 4, MAX_FRAME_SIZE: 5};

const kStaticTable = [
  null, [':authority', ''], [':method', 'GET'], [':method', 'POST'], [':path', '/'],
  [':path', '/index.html'], [':scheme', 'http'], [':scheme', 'https'], [':status', '200'],
  [':status', '204'], [':status', '206'], [':status', '304'], [':status', '400'],
  [':status', '404'], [':status', '500'], ['accept-charset', ''],
  ['accept-encoding', 'gzip, deflate'], ['accept-language', ''], ['accept-ranges', ''],
  ['accept', ''], ['access-control-allow-origin', ''], ['age', ''], ['allow', ''],
  ['authorization', ''], ['cache-control', ''], ['content-disposition', ''],
  ['content-encoding', ''], ['content-language', ''], ['content-length', ''],
  ['content-location', ''], ['content-range', ''], ['content-type', ''], ['cookie', ''],
  ['date', ''], ['etag', ''], ['expect', ''], ['expires', ''], ['from', ''], ['host', ''],
  ['if-match', ''], ['if-modified-since', ''], ['if-none-match', ''], ['if-range', ''],
  ['if-unmodified-since', ''], ['last-modified', ''], ['link', ''], ['location', ''],
  ['max-forwards', ''], ['proxy-authenticate', ''], ['proxy-authorization', ''], ['range', ''],
  ['referer', ''], ['refresh', ''], ['retry-after', ''], ['server', ''], ['set-cookie', ''],
  ['strict-transport-security', ''], ['transfer-encoding', ''], ['user-agent', ''], ['vary', ''],
  ['via', ''], ['www-authenticate', ''],
];

// The code length of every symbol of the HPACK Huffman code (256 is the end of string). The code is
// canonical: within one length, codes rise with the symbol, so the lengths define it.
function huffmanLengths() {
  const lengths = new Array(257).fill(28);
  const set = (length, ...symbols) => symbols.forEach((s) => { lengths[s] = length; });
  const range = (from, to) => Array.from({length: to - from + 1}, (_, i) => from + i);
  const chars = (text) => [...text].map((c) => c.charCodeAt(0));
  set(5, ...chars('012aceiost'));
  set(6, ...chars(' %-./3456789=A_bdfghlmnpru'));
  set(7, ...chars(':BCDEFGHIJKLMNOPQRSTUVWYjkqvwxyz'));
  set(8, ...chars('&*,;XZ'));
  set(10, ...chars('!"()?'));
  set(11, ...chars('\'+|'));
  set(12, ...chars('#>'));
  set(13, 0, ...chars('$@[]~'));
  set(14, ...chars('^}'));
  set(15, ...chars('<`{'));
  set(19, 92, 195, 208);
  set(20, 128, 130, 131, 162, 184, 194, 224, 226);
  set(21, 153, 161, 167, 172, 176, 177, 179, 209, 216, 217, 227, 229, 230);
  set(22, 129, 132, 133, 134, 136, 146, 154, 156, 160, 163, 164, 169, 170, 173, 178, 181, 185,
      186, 187, 189, 190, 196, 198, 228, 232, 233);
  set(23, 1, 135, 137, 138, 139, 140, 141, 143, 147, 149, 150, 151, 152, 155, 157, 158, 165, 166,
      168, 174, 175, 180, 182, 183, 188, 191, 197, 231, 239);
  set(24, 9, 142, 144, 145, 148, 159, 171, 206, 215, 225, 236, 237);
  set(25, 199, 207, 234, 235);
  set(26, 192, 193, 200, 201, 202, 205, 210, 213, 218, 219, 238, 240, 242, 243, 255);
  set(27, 203, 204, 211, 212, 214, 221, 222, 223, 241, 244, 245, 246, 247, 248, 250, 251, 252,
      253, 254);
  set(28, ...range(2, 8), 11, 12, ...range(14, 21), ...range(23, 31), 127, 220, 249);
  set(30, 10, 13, 22, 256);
  return lengths;
}

// Builds the decoding map: "length:code" to symbol.
function huffmanDecodeMap() {
  const lengths = huffmanLengths();
  const order = lengths.map((length, symbol) => ({length, symbol}))
      .sort((a, b) => a.length - b.length || a.symbol - b.symbol);
  const map = new Map();
  let code = 0;
  let previous = order[0].length;
  for (const {length, symbol} of order) {
    code <<= length - previous;
    previous = length;
    map.set(`${length}:${code}`, symbol);
    code += 1;
  }
  return map;
}

let decodeMap = null;

function huffmanDecode(data) {
  decodeMap ??= huffmanDecodeMap();
  const out = [];
  let code = 0;
  let length = 0;
  for (const byte of data) {
    for (let bit = 7; bit >= 0; bit--) {
      code = code * 2 + ((byte >> bit) & 1);
      length += 1;
      const symbol = decodeMap.get(`${length}:${code}`);
      if (symbol === undefined) {
        if (length > 30) throw new Error('HPACK: bad Huffman code');
        continue;
      }
      if (symbol === 256) throw new Error('HPACK: end of string inside a string');
      out.push(symbol);
      code = 0;
      length = 0;
    }
  }
  // What is left must be padding: fewer than 8 bits, all ones.
  if (length >= 8 || code !== 2 ** length - 1) throw new Error('HPACK: bad Huffman padding');
  return Buffer.from(out);
}

class HpackDecoder {
  constructor() {
    this.dynamic = [];  // newest first
    this.size = 0;
    this.maxSize = 4096;
  }

  entry(index) {
    const e = index < kStaticTable.length ? kStaticTable[index]
      : this.dynamic[index - kStaticTable.length];
    if (!e || index === 0) throw new Error(`HPACK: no table entry ${index}`);
    return e;
  }

  evict() {
    while (this.size > this.maxSize) {
      const [name, value] = this.dynamic.pop();
      this.size -= name.length + value.length + 32;
    }
  }

  // Returns the fields of one header block as [name, value] pairs, latin1 strings.
  decode(block) {
    let pos = 0;
    const integer = (prefixBits) => {
      const max = (1 << prefixBits) - 1;
      let value = block[pos++] & max;
      if (value < max) return value;
      let shift = 0;
      let byte;
      do {
        byte = block[pos++];
        value += (byte & 0x7f) * 2 ** shift;
        shift += 7;
      } while (byte & 0x80);
      return value;
    };
    const string = () => {
      const huffman = (block[pos] & 0x80) !== 0;
      const length = integer(7);
      const raw = block.subarray(pos, pos + length);
      pos += length;
      return (huffman ? huffmanDecode(raw) : raw).toString('latin1');
    };
    const fields = [];
    while (pos < block.length) {
      const first = block[pos];
      if (first & 0x80) {
        fields.push([...this.entry(integer(7))]);
      } else if ((first & 0xe0) === 0x20) {
        this.maxSize = integer(5);
        this.evict();
      } else {
        const indexing = (first & 0xc0) === 0x40;
        const index = integer(indexing ? 6 : 4);
        const name = index === 0 ? string() : this.entry(index)[0];
        const value = string();
        fields.push([name, value]);
        if (indexing) {
          this.dynamic.unshift([name, value]);
          this.size += name.length + value.length + 32;
          this.evict();
        }
      }
    }
    return fields;
  }
}

function encodeInteger(value, prefixBits, firstBits) {
  const max = (1 << prefixBits) - 1;
  if (value < max) return [firstBits | value];
  const out = [firstBits | max];
  value -= max;
  while (value >= 128) {
    out.push((value % 128) + 128);
    value = Math.floor(value / 128);
  }
  out.push(value);
  return out;
}

// Encodes fields as literals without indexing, with new names and plain strings.
function encodeFields(fields) {
  const parts = [];
  for (const [name, value] of fields) {
    const n = Buffer.from(name, 'latin1');
    const v = Buffer.from(String(value), 'latin1');
    parts.push(Buffer.from([0, ...encodeInteger(n.length, 7, 0)]), n,
        Buffer.from(encodeInteger(v.length, 7, 0)), v);
  }
  return Buffer.concat(parts);
}

function frame(type, flags, streamId, payload = Buffer.alloc(0)) {
  const head = Buffer.alloc(9);
  head.writeUIntBE(payload.length, 0, 3);
  head[3] = type;
  head[4] = flags;
  head.writeUInt32BE(streamId, 5);
  return Buffer.concat([head, payload]);
}

// Serves HTTP/2 on `socket`, whose ALPN chose h2. `onRequest(fields, stream)` is called with the
// decoded request fields in order once a request's header block is complete; `stream` has
// respond(fields, endStream), write(data, callback), end(data), destroy(), and play(steps), which
// writes the frames of a script (see playFrames) in place of a response.
function serveRawH2(socket, onRequest) {
  let buffered = Buffer.alloc(0);
  let prefaceSeen = false;
  let header = null;  // {streamId, endStream, block: [Buffer]} while CONTINUATION frames follow
  const decoder = new HpackDecoder();
  const streams = new Map();
  let connectionWindow = 65535;
  let initialWindow = 65535;
  let maxFrame = 16384;

  const send = (buf) => {
    if (!socket.destroyed) socket.write(buf);
  };

  const flush = () => {
    for (const [id, s] of streams) {
      while (s.pending.length > 0) {
        const [data, endStream] = s.pending[0];
        const room = Math.min(connectionWindow, s.window, maxFrame);
        if (data.length > 0 && room <= 0) break;
        const chunk = data.subarray(0, room);
        const rest = data.subarray(chunk.length);
        connectionWindow -= chunk.length;
        s.window -= chunk.length;
        const last = rest.length === 0;
        send(frame(kFrame.DATA, last && endStream ? kFlag.END_STREAM : 0, id, chunk));
        if (last) s.pending.shift();
        else s.pending[0] = [rest, endStream];
      }
      if (s.pending.length === 0 && s.drained.length > 0) s.drained.splice(0).forEach((f) => f());
    }
  };

  const newStream = (id) => {
    const s = {window: initialWindow, pending: [], drained: []};
    streams.set(id, s);
    return {
      // A header block larger than the peer's frame limit goes on in CONTINUATION frames.
      respond(fields, endStream) {
        const block = encodeFields(fields);
        for (let at = 0; at === 0 || at < block.length; at += maxFrame) {
          const last = at + maxFrame >= block.length;
          const type = at === 0 ? kFrame.HEADERS : kFrame.CONTINUATION;
          const flags = (last ? kFlag.END_HEADERS : 0) |
            (at === 0 && endStream ? kFlag.END_STREAM : 0);
          send(frame(type, flags, id, block.subarray(at, at + maxFrame)));
        }
      },
      write(data, callback) {
        s.pending.push([data, false]);
        if (callback) s.drained.push(callback);
        flush();
      },
      end(data = Buffer.alloc(0)) {
        s.pending.push([data, true]);
        flush();
      },
      // Closes the connection, after what was written so far.
      destroy() {
        socket.end();
      },
      play(steps) {
        return playFrames(socket, id, steps);
      },
    };
  };

  const onFrame = (type, flags, id, payload) => {
    switch (type) {
    case kFrame.SETTINGS:
      if (flags & kFlag.ACK) return;
      for (let i = 0; i + 6 <= payload.length; i += 6) {
        const key = payload.readUInt16BE(i);
        const value = payload.readUInt32BE(i + 2);
        if (key === kSetting.INITIAL_WINDOW_SIZE) {
          for (const s of streams.values()) s.window += value - initialWindow;
          initialWindow = value;
        } else if (key === kSetting.MAX_FRAME_SIZE) {
          maxFrame = value;
        }
      }
      send(frame(kFrame.SETTINGS, kFlag.ACK, 0));
      flush();
      return;
    case kFrame.PING:
      if (!(flags & kFlag.ACK)) send(frame(kFrame.PING, kFlag.ACK, 0, payload));
      return;
    case kFrame.WINDOW_UPDATE: {
      const increment = payload.readUInt32BE(0) & 0x7fffffff;
      if (id === 0) connectionWindow += increment;
      else if (streams.has(id)) streams.get(id).window += increment;
      flush();
      return;
    }
    case kFrame.HEADERS: {
      let start = 0;
      let end = payload.length;
      if (flags & kFlag.PADDED) {
        start += 1;
        end -= payload[0];
      }
      if (flags & kFlag.PRIORITY) start += 5;
      header = {streamId: id, block: [payload.subarray(start, end)]};
      break;
    }
    case kFrame.CONTINUATION:
      if (header) header.block.push(payload);
      break;
    case kFrame.RST_STREAM:
      streams.delete(id);
      return;
    case kFrame.GOAWAY:
      socket.end();
      return;
    default:
      return;
    }
    if (header && (flags & kFlag.END_HEADERS)) {
      const fields = decoder.decode(Buffer.concat(header.block));
      const stream = newStream(header.streamId);
      header = null;
      onRequest(fields, stream);
    }
  };

  socket.on('data', (data) => {
    buffered = Buffer.concat([buffered, data]);
    if (!prefaceSeen) {
      if (buffered.length < kPreface.length) return;
      if (!buffered.subarray(0, kPreface.length).equals(kPreface)) {
        socket.destroy();
        return;
      }
      buffered = buffered.subarray(kPreface.length);
      prefaceSeen = true;
    }
    while (buffered.length >= 9) {
      const length = buffered.readUIntBE(0, 3);
      if (buffered.length < 9 + length) return;
      const payload = buffered.subarray(9, 9 + length);
      const type = buffered[3];
      const flags = buffered[4];
      const id = buffered.readUInt32BE(5) & 0x7fffffff;
      buffered = buffered.subarray(9 + length);
      try {
        onFrame(type, flags, id, payload);
      } catch (err) {
        console.error(`stand-in: ${err.message}`);
        socket.destroy();
        return;
      }
    }
  });
  send(frame(kFrame.SETTINGS, 0, 0));
}

// The error codes of RST_STREAM and GOAWAY frames.
const kErrorCode = {NO_ERROR: 0, PROTOCOL_ERROR: 1, INTERNAL_ERROR: 2, FLOW_CONTROL_ERROR: 3,
  SETTINGS_TIMEOUT: 4, STREAM_CLOSED: 5, FRAME_SIZE_ERROR: 6, REFUSED_STREAM: 7, CANCEL: 8,
  COMPRESSION_ERROR: 9, CONNECT_ERROR: 10, ENHANCE_YOUR_CALM: 11, INADEQUATE_SECURITY: 12,
  HTTP_1_1_REQUIRED: 13};

function errorCodeOf(name) {
  if (typeof name === 'number') return name;
  if (!(name in kErrorCode)) throw new Error(`h2raw: no error code ${name}`);
  return kErrorCode[name];
}

function uint32(value) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(value >>> 0);
  return b;
}

// Returns the frame of one step of a frame script, or null for a step that is no frame. `id` is
// the stream of the request, which a step's `stream` replaces.
function frameOfStep(step, id) {
  const stream = step.stream ?? id;
  const end = step.end ? kFlag.END_STREAM : 0;
  if (step.headers !== undefined || step.block !== undefined) {
    const block = step.block !== undefined ? Buffer.from(step.block) : encodeFields(step.headers);
    return frame(kFrame.HEADERS, kFlag.END_HEADERS | end | (step.flags ?? 0), stream, block);
  }
  if (step.data !== undefined) {
    return frame(kFrame.DATA, end | (step.flags ?? 0), stream, Buffer.from(step.data));
  }
  if (step.rst !== undefined) {
    return frame(kFrame.RST_STREAM, 0, stream, uint32(errorCodeOf(step.rst)));
  }
  if (step.goaway !== undefined) {
    const last = step.last ?? id;
    const payload = Buffer.concat([uint32(last), uint32(errorCodeOf(step.goaway))]);
    return frame(kFrame.GOAWAY, 0, 0, payload);
  }
  if (step.frame !== undefined) {
    const {type, flags = 0, payload = Buffer.alloc(0)} = step.frame;
    return frame(type, flags, step.frame.stream ?? stream, Buffer.from(payload));
  }
  return null;
}

// Writes the frames of `steps` on `socket` for the request on stream `id`, in order, with no
// regard for flow control or the peer's frame limit, so that a test can break any rule of the
// protocol. A step is one of
//   {headers: [[name, value], ...], end}  a HEADERS frame of literal fields (END_HEADERS set);
//             {block: bytes} gives the header block as it is, `flags` adds flags
//   {data: text | bytes, end}             one DATA frame, however long
//   {rst: 'CANCEL'}                       RST_STREAM with that error code (a name or a number)
//   {goaway: 'PROTOCOL_ERROR', last: N}   GOAWAY; `last` defaults to the request's stream
//   {frame: {type, flags, stream, payload}}  any frame
//   {close: 'notify' | 'abrupt' | 'reset'}  ends the connection: TLS close_notify and then the
//             TCP close, the TCP close with no close_notify, or a TCP reset
// and any frame step may name another `stream`. Without a close step the connection stays open.
// Resolves once the steps are written.
async function playFrames(socket, id, steps) {
  for (const step of steps) {
    const bytes = frameOfStep(step, id);
    if (bytes !== null) {
      await new Promise((resolve) => socket.write(bytes, resolve));
    } else if (step.close === 'notify') {
      socket.end();
    } else if (step.close === 'abrupt') {
      closeWithoutNotify(socket);
    } else if (step.close === 'reset') {
      (socket._parent ?? socket).resetAndDestroy();
    } else {
      throw new Error(`h2raw: not a frame step: ${JSON.stringify(step)}`);
    }
  }
}

// Ends the TCP connection under a TLS socket without the TLS close_notify alert: the TCP stream
// simply ends, as when a server or middlebox drops a connection.
function closeWithoutNotify(socket) {
  const tcp = socket._parent ?? socket;
  tcp.end();
}

module.exports = {serveRawH2, closeWithoutNotify, huffmanLengths, huffmanDecode, HpackDecoder};

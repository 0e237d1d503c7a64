'use strict';
// Reads compare_bench's JSON output (--benchmark_out_format=json, with repetitions) and prints
// the median rate of each decoder on each input in MB/s (10^6 bytes per second of CPU time), with
// the median minor page faults per decode beside it, then the ratios of ours to each of the
// others on the same input, and ours across the sizes.
//   node bench/compare_report.js compare.json

const fs = require('node:fs');

const [file] = process.argv.slice(2);
// The coefficient of variation of a counter that is 0 in every repetition comes out as a bare NaN,
// which JSON does not have.
const {context, benchmarks} =
    JSON.parse(fs.readFileSync(file, 'utf8').replace(/:\s*-?NaN\b/g, ': null'));

// rates.get(input).get(decoder) = median bytes per second
const rates = new Map();
const faults = new Map();  // faults.get(input).get(decoder) = median minor faults per decode
const labels = new Map();
for (const b of benchmarks) {
  if (b.aggregate_name !== 'median' && b.run_type !== 'iteration') continue;
  if (b.run_type === 'iteration' && benchmarks.some((x) => x.aggregate_name === 'median')) continue;
  if (b.error_occurred) {
    console.log(`${b.run_name ?? b.name}: ${b.error_message}`);
    continue;
  }
  const [decoder, input] = (b.run_name ?? b.name).split('/');
  if (!rates.has(input)) rates.set(input, new Map());
  if (!faults.has(input)) faults.set(input, new Map());
  rates.get(input).set(decoder, b.bytes_per_second);
  faults.get(input).set(decoder, b.minflt_per_decode);
  if (b.label) labels.set(decoder, b.label);
}

// In a fixed order whatever order the repetitions ran in; names not listed come last.
const kOrder = ['Ours', 'Simdjson', 'RapidJSON', 'RapidJSONUTF8', 'Memchr'];
const kInputs = ['fixture', '45MiB', '900MiB'];
const rank = (order, name) => (order.includes(name) ? order.indexOf(name) : order.length);
const byRank = (order) => (a, b) => rank(order, a) - rank(order, b);
const decoders = [...new Set([...rates.values()].flatMap((m) => [...m.keys()]))]
    .sort(byRank(kOrder));
const inputs = [...rates.keys()].sort(byRank(kInputs));
const cell = (text, width) => String(text).padStart(width);
console.log(`\nmedian MB/s (CPU time) and, in brackets, minor page faults per decode; ` +
    `${context.num_cpus} CPUs, load average at start ` +
    `${(context.load_avg ?? []).map((x) => x.toFixed(2)).join(' ')}`);
const faultText = (n) => (n === undefined ? '' : ` (${n < 10 ? n.toFixed(2) : n.toFixed(0)})`);
console.log(cell('input', 9) + decoders.map((d) => cell(d, 20)).join(''));
for (const input of inputs) {
  const byDecoder = rates.get(input);
  console.log(cell(input, 9) + decoders.map((d) => cell(byDecoder.has(d) ?
    (byDecoder.get(d) / 1e6).toFixed(1) + faultText(faults.get(input).get(d)) : '-', 20)).join(''));
}
if (labels.has('Simdjson')) console.log(`simdjson's kernel: ${labels.get('Simdjson')}`);

console.log('\nours / other, same input, same run');
const others = decoders.filter((d) => d !== 'Ours');
console.log(cell('input', 9) + others.map((d) => cell(`/${d}`, 15)).join(''));
for (const input of inputs) {
  const byDecoder = rates.get(input);
  if (!byDecoder.has('Ours')) continue;
  console.log(cell(input, 9) + others.map((d) => cell(byDecoder.has(d) ?
    (byDecoder.get('Ours') / byDecoder.get(d)).toFixed(3) : '-', 15)).join(''));
}

const at = (input) => rates.get(input)?.get('Ours');
if (at('45MiB') && at('900MiB')) {
  console.log(`\nours, 900MiB / 45MiB: ${(at('900MiB') / at('45MiB')).toFixed(3)}`);
}

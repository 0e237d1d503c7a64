'use strict';
// The whole standard output of a run, byte for byte: for the realistic answer against the
// checked-in expected output, and for a hostile answer against the second renderer in
// golden/render.js (see there how to regenerate the expected output).

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, test} = require('node:test');

const {kRepoRoot, useStandIn, runThrough} = require('./harness.js');
const render = require('./golden/render.js');
const hostile = require('./golden/hostile.js');

const shared = useStandIn();

const kAnswerFile = path.join(kRepoRoot, 'testdata', 'search_100.json');
const kExpectedFile = path.join(__dirname, 'golden', 'search_100.out');
const kWords = ['is:open', 'per_page=100'];

// Asserts that two outputs are the same bytes; on a difference, names the first differing line.
function assertSameBytes(actual, expected, what) {
  if (actual.equals(expected)) return;
  const actualLines = actual.toString('latin1').split('\n');
  const expectedLines = expected.toString('latin1').split('\n');
  const line = actualLines.findIndex((l, i) => l !== expectedLines[i]);
  assert.fail(`${what}: line ${line + 1} differs\n` +
    `  actual:   ${JSON.stringify(actualLines[line])}\n` +
    `  expected: ${JSON.stringify(expectedLines[line])}`);
}

describe('the whole standard output', () => {
  test('the expected output is the second renderer\'s for the realistic answer', () => {
    const answer = JSON.parse(fs.readFileSync(kAnswerFile, 'utf8'));
    const rendered = Buffer.concat([
      render.urlLine(kWords), render.renderReport(render.resultOfAnswer(answer)),
    ]);
    assertSameBytes(rendered, fs.readFileSync(kExpectedFile),
        'golden/search_100.out is out of date: regenerate it as golden/render.js says');
  });

  const cases = [
    {name: 'the realistic answer of 100 issues equals the expected output',
      scenario: {bodyFile: kAnswerFile, gzip: true}, words: kWords,
      expected: () => fs.readFileSync(kExpectedFile)},
    {name: 'a hostile answer equals the second renderer\'s output',
      scenario: {body: hostile.answerBytes()}, words: ['hostile'],
      expected: () => Buffer.concat([render.urlLine(['hostile']),
        render.renderReport(hostile.storedResult())])},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const {standin} = shared;
      standin.serve(c.scenario);
      const result = await runThrough(standin, c.words);
      assert.equal(result.timedOut, false, 'the program did not finish');
      assert.equal(result.stderr, '');
      assert.equal(result.status, 0);
      assertSameBytes(result.stdout, c.expected(), 'the program\'s output');
    });
  }
});

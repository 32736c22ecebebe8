// Panels of the program: the performance figures as the program answers
// them, read only while the panel is shown.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {FiguresError, poll, readFigures} from '../../frontend/Halvard/js/panels/performance.js';
import {fakeTimers} from './fakes.mjs';

describe('performance figures', () => {
    test('the clock and the memory in use of an answer; anything else is refused', () => {
        assert.deepEqual(readFigures('["2.93","0.00","0.00","500.00","8.19"]'), {clock: '2.93', memory: '8.19'});
        for (const text of ['', 'null', '{}', '["2.93","0.00","0.00","8.19"]', '["2.93","0.00","0.00","0.00","8.19","1.00"]',
            '[2.93,0,0,0,8.19]', '["2.93","0.00","0.00","0.00","lots"]', '["2.9","0.00","0.00","0.00","8.19"]'])
            assert.throws(() => readFigures(text), FiguresError, text);
    });

    test('read once a second while shown, one reading at a time, never again once gone', async () => {
        const timers = fakeTimers();
        const settle = () => new Promise((resolve) => setImmediate(resolve));
        let shown = true;
        let gone = false;
        let reads = 0;
        let finish = null;
        poll(() => { ++reads; return new Promise((resolve) => { finish = resolve; }); },
            {active: () => shown, gone: () => gone, periodMs: 1000, timers});
        assert.equal(reads, 1, 'the first reading at once');
        timers.advance(5000);
        assert.equal(reads, 1, 'no second reading while the first one runs');
        finish();
        await settle();
        timers.advance(999);
        assert.equal(reads, 1);
        timers.advance(1);
        assert.equal(reads, 2);
        finish();
        await settle();
        shown = false;
        timers.advance(3000);
        assert.equal(reads, 2, 'nothing read while hidden');
        shown = true;
        timers.advance(1000);
        assert.equal(reads, 3, 'shown again: read again');
        finish();
        await settle();
        gone = true;
        timers.advance(10000);
        shown = true;
        gone = false;
        timers.advance(10000);
        assert.equal(reads, 3, 'a panel once gone stays gone');
    });
});

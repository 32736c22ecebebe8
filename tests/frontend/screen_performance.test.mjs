// The machine's figures and the pictures for a keyboard's screen: the
// performance figures as the program answers them, read only while their
// panel is shown; a picture converted, then sent, and where the program
// serves it.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {FiguresError, poll, readFigures} from '../../frontend/Halvard/js/panels/performance.js';
import {CONVERTER_MS, fittedName, pictureUrl, sendPicture} from '../../frontend/Halvard/js/sections/screen.js';
import {isScreenFileName} from '../../frontend/Halvard/js/document.js';
import {createTransport} from '../../frontend/Halvard/js/transport.js';
import {fakePageApi, fakeTimers} from './fakes.mjs';

const settle = () => new Promise((resolve) => setImmediate(resolve));

describe('performance figures', () => {
    test('the clock and the memory in use of an answer; anything else is refused', () => {
        assert.deepEqual(readFigures('["2.93","0.00","0.00","500.00","8.19"]'), {clock: '2.93', memory: '8.19'});
        for (const text of ['', 'null', '{}', '["2.93","0.00","0.00","8.19"]', '["2.93","0.00","0.00","0.00","8.19","1.00"]',
            '[2.93,0,0,0,8.19]', '["2.93","0.00","0.00","0.00","lots"]', '["2.9","0.00","0.00","0.00","8.19"]'])
            assert.throws(() => readFigures(text), FiguresError, text);
    });

    test('read once a second while shown, one reading at a time, never again once gone', async () => {
        const timers = fakeTimers();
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

describe('screen pictures', () => {
    test('converted, then sent once the converter has had its time; a converter that fails sends nothing', async () => {
        for (const converted of [true, false]) {
            const api = fakePageApi();
            const timers = fakeTimers();
            const steps = [];
            let sent = 0;
            const done = sendPicture(createTransport(api, timers), 'screen_7.png', () => ++sent,
                {step: (text) => steps.push(text), timers}).then((v) => `sent ${v}`, (e) => `failed: ${e.message}`);
            assert.deepEqual(api.sent().map((r) => JSON.parse(r)), [{FuncName: 'ImageConvBin', ImageName: 'screen_7.png'}]);
            assert.deepEqual(steps, ['Converting the picture…']);
            if (converted)
                api.answer(0, '');
            else
                api.fail(0, 'ImageConvBin is failed!');
            await settle();
            timers.advance(CONVERTER_MS - 1);
            await settle();
            assert.equal(sent, 0, 'nothing sent before the converter had its time');
            timers.advance(1);
            assert.equal(await done, converted ? 'sent 1' : 'failed: the program could not do it');
            assert.equal(sent, converted ? 1 : 0);
        }
    });

    test('served beside the page\'s folder; a fitted picture\'s name is one the program serves and sends', () => {
        assert.equal(pictureUrl('screen_7.png', 'http://local.example/Halvard/client.html?x=1'),
            'http://local.example/screen/screen_7.png');
        const name = fittedName(1234);
        assert.ok(name.includes('screen_') && isScreenFileName(`${name}.png`), name);
    });
});

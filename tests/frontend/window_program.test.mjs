// The frameless window's title strip (its drag and its window requests) and
// what the page learns of the program: whether hot keys and the tray work,
// and the update folder's firmware images.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {FolderError, firmwareImages, programInfo} from '../../frontend/Halvard/js/program.js';
import {createTransport} from '../../frontend/Halvard/js/transport.js';
import {closeWords, windowDrag} from '../../frontend/Halvard/js/window_strip.js';
import {fakePageApi, fakeTimers} from './fakes.mjs';

describe('title strip', () => {
    test('a drag moves the window by what the pointer moved, in the form the program takes', () => {
        const api = fakePageApi();
        const drag = windowDrag(createTransport(api));
        drag.move(5, 5);
        drag.start(100, 200);
        drag.move(103, 198);
        drag.move(103, 198);     // no move: nothing asked
        drag.move(103.4, 198.2); // less than a pixel: kept for the next move
        drag.move(110.6, 190);
        drag.end();
        drag.move(300, 300);
        assert.deepEqual(api.sent(), ['MoveWindow:3,-2,0,0', 'MoveWindow:8,-8,0,0']);
        assert.equal(drag.dragging, false);
    });

    test('minimising is the exact request the program knows', () => {
        const api = fakePageApi();
        createTransport(api).minimiseWindow();
        assert.deepEqual(api.sent(), ['{"FuncName":"MinisizeWindow"}']);
        assert.equal(api.requests[0].onSuccess, undefined, 'no answer is waited for');
    });

    test('without a tray, closing first says that it only hides and how to quit, with a terminal or without', () => {
        assert.equal(closeWords(true).ask, null);
        assert.match(closeWords(false).ask, /only hides.*Start Ravelin again.*To quit/);
        // the process is "ravelin" or "Ravelin", by the file it was started by
        assert.match(closeWords(false).ask, /end Ravelin in the system monitor, run pkill -ix ravelin, or press Ctrl\+C/);
    });
});

describe('what the program tells of itself', () => {
    test('hot keys and the tray only where the program says they work, minimising unless it says it does not', async () => {
        const cases = [
            {answer: '{"hotKeys":true,"minimise":true,"tray":true}', info: {hotKeys: true, tray: true, minimise: true}},
            {answer: '{"hotKeys":false,"tray":true}', info: {hotKeys: false, tray: true, minimise: true}},
            {answer: '{"hotKeys":"yes","tray":1}', info: {hotKeys: false, tray: false, minimise: true}},
            // an X display without a window manager
            {answer: '{"hotKeys":false,"minimise":false,"tray":false}', info: {hotKeys: false, tray: false, minimise: false}},
            {answer: 'on', info: {hotKeys: false, tray: false, minimise: true}},
            {failure: 'failed', info: {hotKeys: false, tray: false, minimise: true}},
        ];
        for (const c of cases) {
            const api = fakePageApi();
            const asked = programInfo(createTransport(api));
            assert.deepEqual(api.sent(), ['{"FuncName":"GetProgramInfo"}']);
            if (c.failure)
                api.fail(0, c.failure);
            else
                api.answer(0, c.answer);
            assert.deepEqual(await asked, c.info, c.answer || c.failure);
        }
        const timers = fakeTimers();
        const silent = programInfo(createTransport(fakePageApi(), timers));
        timers.advance(15000);
        assert.deepEqual(await silent, {hotKeys: false, tray: false, minimise: true}, 'an older program that does not answer');
        assert.deepEqual(await programInfo(createTransport({})), {hotKeys: false, tray: false, minimise: true},
            'outside the program');
    });

    test('the firmware images of the update folder', async () => {
        const api = fakePageApi();
        const asked = firmwareImages(createTransport(api));
        api.answer(0, '{"folder":"/opt/ravelin/update","images":["demo-firmware.bin","t456 v13.bin"],"writable":true}');
        assert.deepEqual(await asked, {folder: '/opt/ravelin/update', images: ['demo-firmware.bin', 't456 v13.bin'],
            writable: true});
        for (const [answer, writable] of [['{"folder":"/usr/lib/ravelin/update","images":[],"writable":false}', false],
            ['{"folder":"/u","images":[]}', true]]) {
            const more = fakePageApi();
            const again = firmwareImages(createTransport(more));
            more.answer(0, answer);
            assert.equal((await again).writable, writable, answer);
        }
        for (const answer of ['', '[]', '{"folder":"/u"}', '{"folder":"/u","images":[1]}']) {
            const bad = fakePageApi();
            const again = firmwareImages(createTransport(bad));
            bad.answer(0, answer);
            await assert.rejects(again, FolderError, answer);
        }
    });
});

// Small readers of the page: progress events, the key tables, the macro
// library's own JSON form.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {KeyCodeList, KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {MacroLibrary} from '../../frontend/Halvard/js/macros.js';
import {downloadProgress, firmwareProgress} from '../../frontend/Halvard/js/progress.js';
import {drive} from './fixtures.mjs';

test('firmware and download progress', () => {
    const firmware = [
        [['60'], {percent: 60, failed: false, finished: false}],
        [['100'], {percent: 100, failed: false, finished: true}],
        [['-1'], {percent: null, failed: true, finished: true}],
        [['abc'], {percent: null, failed: true, finished: true}],
    ];
    for (const [args, expected] of firmware)
        assert.deepEqual(firmwareProgress(args), expected, JSON.stringify(args));
    const downloads = [
        [[1000, 250, '/u/a.zip'], {percent: 25, received: 250, total: 1000, path: '/u/a.zip', finished: false}],
        [[100, 100, '/u/a.zip'], {percent: 100, received: 100, total: 100, path: '/u/a.zip', finished: true}],
        // 3,000,000,000 bytes arrive as the low 32 bits, signed.
        [[-1294967296, -1294967296, 'p'], {percent: 100, received: 3000000000, total: 3000000000, path: 'p', finished: true}],
        [[0, 4096, 'p'], {percent: null, received: 4096, total: null, path: 'p', finished: false}],
        [[-1, 4096, 'p'], {percent: null, received: 4096, total: null, path: 'p', finished: false}],
    ];
    for (const [args, expected] of downloads)
        assert.deepEqual(downloadProgress(args), expected, JSON.stringify(args));
});

describe('key tables', () => {
    test('a button takes the whole functions of the table, each once, in groups', () => {
        const table = KeyTable.parse(drive('D2.0'));
        const functions = table.functions();
        const tasks = functions.map((f) => f.task);
        assert.deepEqual(functions.slice(0, 2), [{task: '单击左键()', group: 'mouse'}, {task: '单击右键()', group: 'mouse'}]);
        assert.deepEqual(functions.find((f) => f.task === '播放/暂停'), {task: '播放/暂停', group: 'media'});
        assert.deepEqual(functions.find((f) => f.task === 'SwitchLight'), {task: 'SwitchLight', group: 'device'});
        assert.equal(tasks.filter((t) => t === '计算器').length, 1);
        // Macro building blocks, placeholders, slots and keys are no functions.
        for (const task of ['左键', 'Hotkey', 'delayTime', 'mouseLeft', 'Macro3', 'A'])
            assert.ok(!tasks.includes(task), task);
        assert.equal(table.functionType('静音'), 'MEDIA');
        assert.equal(table.functionType('DPI+'), 'MOUSE');
        assert.ok(table.hasKey('LCTRL') && table.hasKey('Num 0') && !table.hasKey('KANA'));
    });

    test('a key event is the key of its virtual-key code, the event code telling twins apart', () => {
        const codes = KeyCodeList.parse(drive('Define'));
        const rows = [
            [{code: 'KeyA', keyCode: 65}, 'A'],
            [{code: 'ShiftRight', keyCode: 16}, 'RSHIFT'],
            [{code: 'ControlLeft', keyCode: 17}, 'LCTRL'],
            [{code: 'Enter', keyCode: 13}, 'ENTER'],
            [{code: 'NumpadEnter', keyCode: 13}, 'Num ENTER'],
            [{code: 'Numpad7', keyCode: 103}, 'Num 7'],
            [{code: 'F5', keyCode: 116}, 'F5'],
            // Events made by a script carry no key code.
            [{code: 'KeyC', keyCode: 0}, 'C'],
            [{code: 'Digit4', keyCode: 0}, '4'],
            [{code: 'F12', keyCode: 0}, 'F12'],
            [{code: 'Unidentified', keyCode: 0}, ''],
        ];
        for (const [event, task] of rows)
            assert.equal(codes.taskForEvent(event), task, event.code);
    });
});

test('the macro library keeps macros in slots and reads its own JSON form back', () => {
    const library = new MacroLibrary();
    const copy = {name: ' Copy ', events: [{type: 'keyDown', key: 'LCTRL'}, {type: 'delay', ms: 30}, {type: 'keyUp', key: 'LCTRL'}]};
    assert.equal(library.save(null, copy), 1);
    assert.equal(library.save(3, {name: 'Click', events: [{type: 'mouseDown', button: 'left'}]}), 3);
    assert.equal(library.save(null, {name: 'Two', events: []}), 2);
    const json = JSON.parse(JSON.stringify(library));
    assert.deepEqual(json.macros[0], {slot: 1, name: 'Copy', events: copy.events});
    const again = new MacroLibrary();
    again.load(json);
    assert.deepEqual(again.list(), library.list());

    for (const bad of [null, {}, {macros: [{slot: 1, name: 'x', events: [{type: 'jump'}]}]},
        {macros: [{slot: 1, name: 'a', events: []}, {slot: 1, name: 'b', events: []}]},
        {macros: [{slot: 31, name: 'a', events: []}]}, {macros: [{slot: 1, name: '  ', events: []}]},
        {macros: [{slot: 1, name: 'a', events: [{type: 'delay', ms: 1.5}]}]}]) {
        assert.throws(() => again.load(bad), JSON.stringify(bad));
        assert.deepEqual(again.list(), library.list(), 'kept as it was');
    }
});

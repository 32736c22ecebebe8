// Small readers of the page: progress events and the updates and downloads
// they follow, the key tables, the macro library's own JSON form.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {KeyCodeList, KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {MacroLibrary} from '../../frontend/Halvard/js/macros.js';
import {Downloads, FirmwareUpdate, downloadProgress, firmwareProgress} from '../../frontend/Halvard/js/progress.js';
import {createTransport} from '../../frontend/Halvard/js/transport.js';
import {fakePageApi, fakeTimers} from './fakes.mjs';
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

describe('a firmware update as the page follows it', () => {
    // Each row: what happens, and the phases the update went through with
    // the words it ended with.
    const rows = [
        {name: 'every step to the end', run: ({emit}) => ['20', '40', '60', '70', '80', '100'].forEach((p) => emit(p)),
            phases: ['idle', 'running', 'running', 'running', 'running', 'running', 'running', 'done'],
            text: /firmware was updated/},
        {name: 'no image', run: ({emit}) => emit('-1'), phases: ['idle', 'running', 'failed'],
            text: /not in the update folder.*not touched/},
        {name: 'no boot loader', run: ({emit}) => ['20', '40', '-1'].forEach((p) => emit(p)),
            phases: ['idle', 'running', 'running', 'running', 'failed'], text: /boot loader did not appear/},
        {name: 'a write failed', run: ({emit}) => ['20', '40', '60', '70', '-1'].forEach((p) => emit(p)),
            phases: ['idle', 'running', 'running', 'running', 'running', 'running', 'failed'], text: /Writing .* failed/},
        {name: 'no news for a minute, then a step', run: ({emit, timers}) => {
            emit('20');
            timers.advance(59999);
            emit('40');
            timers.advance(60000);
            emit('60');
        }, phases: ['idle', 'running', 'running', 'running', 'stalled', 'running'], text: /Erasing/},
        {name: 'a second start while one runs', run: ({update, api}) => {
            assert.equal(update.start('OTHER', 'x.bin'), false);
            assert.equal(api.requests.length, 1);
        }, phases: ['idle', 'running'], text: /Starting/},
    ];
    for (const row of rows) {
        test(row.name, () => {
            const api = fakePageApi();
            const timers = fakeTimers();
            const update = new FirmwareUpdate(createTransport(api, timers), {timers, stallMs: 60000});
            const phases = [];
            update.watch((s) => phases.push(s.phase));
            api.emit('RefreshUpdateState', ['-1']);  // no update of this page's: not followed
            assert.equal(update.start('QWT-GMC-V1.1.0', 'demo-firmware.bin'), true);
            assert.deepEqual(JSON.parse(api.sent()[0]),
                {FuncName: 'ExecuteUpdateFirmware', Version: 'QWT-GMC-V1.1.0', FilePath: 'demo-firmware.bin'});
            row.run({update, api, timers, emit: (p) => api.emit('RefreshUpdateState', [p])});
            assert.deepEqual(phases, row.phases);
            assert.match(update.state.text, row.text);
        });
    }

    test('outside the program it fails at once, in words', () => {
        const update = new FirmwareUpdate(createTransport({}), {timers: fakeTimers()});
        update.start('QWT-GMC-V1.1.0', 'demo-firmware.bin');
        assert.equal(update.state.phase, 'failed');
        assert.match(update.state.text, /needs the program/);
    });
});

test('downloads are followed by their file, complete once the program says so', () => {
    const api = fakePageApi();
    const downloads = new Downloads(createTransport(api));
    const seen = (path) => {
        const d = downloads.list().find((e) => e.path === path);
        return d && [d.name, d.percent, d.received, d.total, d.complete];
    };
    const rows = [
        [[4000, 1000, '/app/update/a.pkg'], '/app/update/a.pkg', ['a.pkg', 25, 1000, 4000, false]],
        [[900, 900, 'C:\\u\\macro.zip'], 'C:\\u\\macro.zip', ['macro.zip', 100, 900, 900, false]],
        // All bytes in, the file not yet done; then done, keeping its size.
        [[4000, 4000, '/app/update/a.pkg'], '/app/update/a.pkg', ['a.pkg', 100, 4000, 4000, false]],
        [[100, 100, '/app/update/a.pkg'], '/app/update/a.pkg', ['a.pkg', 100, 4000, 4000, true]],
        // A download of 100 bytes reports 100 of 100 twice.
        [[100, 100, '/u/b.pkg'], '/u/b.pkg', ['b.pkg', 100, 100, 100, false]],
        [[100, 100, '/u/b.pkg'], '/u/b.pkg', ['b.pkg', 100, 100, 100, true]],
        // A size not known ahead.
        [[-1, 5000, '/u/c.pkg'], '/u/c.pkg', ['c.pkg', null, 5000, null, false]],
        [[100, 100, '/u/c.pkg'], '/u/c.pkg', ['c.pkg', 100, 5000, null, true]],
    ];
    for (const [report, path, expected] of rows) {
        api.emit('RefreshDownState', report);
        assert.deepEqual(seen(path), expected, JSON.stringify(report));
    }
    api.emit('RefreshDownState', [0, 10, '']);
    assert.equal(downloads.list().length, 4);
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

    test('a keyboard key is offered no function of a mouse sensor, a mouse button every function', () => {
        const sensor = ['精准定位', '锁定X轴', '锁定Y轴', 'DPI循环', 'DPI+', 'DPI-', '报告率+', '报告率-', 'LiftUp', 'LiftDown'];
        const both = ['单击左键()', '向上滚动', 'SwitchLight', '打开自定义()', '计算器'];
        for (const version of ['D2.0', 'D3.0', 'D4.0']) {
            const table = KeyTable.parse(drive(version));
            const mouse = table.functions('mouse').map((f) => f.task);
            const keyboard = table.functions('keyboard').map((f) => f.task);
            assert.deepEqual(mouse, table.functions().map((f) => f.task), `${version}: a mouse by default`);
            for (const task of sensor)
                assert.ok(mouse.includes(task) && !keyboard.includes(task), `${version} ${task}`);
            assert.deepEqual(keyboard, mouse.filter((task) => !sensor.includes(task)), `${version}: the rest for both`);
            for (const task of both)
                assert.ok(keyboard.includes(task), `${version} ${task}`);
        }
    });

    test('an engine that reads vkCode takes the functions that column holds', () => {
        const table = KeyTable.parse(drive('D4.0'), 'vkCode');
        const tasks = table.functions().map((f) => f.task);
        assert.deepEqual(table.functions().slice(0, 2), [{task: '单击左键()', group: 'mouse'}, {task: '单击右键()', group: 'mouse'}]);
        assert.ok(tasks.includes('播放/暂停'));
        assert.equal(table.functionType('播放/暂停'), 'MEDIA');
        // Functions with a code but no vkCode are nothing to this engine.
        for (const task of ['DPI循环', '计算器', 'SwitchLight', 'A'])
            assert.ok(!tasks.includes(task), task);
        assert.ok(!KeyTable.parse(drive('D4.0')).functions().some((f) => f.task === '播放/暂停'),
            'the Code column holds no media row of D4.0');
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

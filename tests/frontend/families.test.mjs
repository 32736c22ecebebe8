// The requests of the device families whose engines take other forms than the
// property devices': the VDR keyboards' lighting modes, the PZO mice's
// profiles, the 0C45:8075 keyboard's key matrix and macro memory, and the
// screen of the keyboards that have one. The program's own templates in,
// the requests out.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ConfigDocument, DocumentError, macroMemoryList, matrixKeys, withoutActionMarks}
    from '../../frontend/Halvard/js/document.js';
import {KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {Sessions} from '../../frontend/Halvard/js/sessions.js';
import {drive, find, marks} from './fixtures.mjs';

const d2 = KeyTable.parse(drive('D2.0'));
const d4 = KeyTable.parse(drive('D4.0'));
const open = (name) => ConfigDocument.parse(drive(name));

const press = (key) => [{type: 'keyDown', key}, {type: 'keyUp', key}];
const copy = {name: 'Copy: all', events: [{type: 'keyDown', key: 'LCTRL'}, ...press('C'), {type: 'keyUp', key: 'LCTRL'}]};

describe('VDR keyboard', () => {
    test('the lighting modes of its template, one marked to switch to it', () => {
        const doc = open('V647s');
        assert.deepEqual(doc.lightModes(), [{index: 0, name: 'Default'}, {index: 1, name: 'LightUp'}, {index: 2, name: 'RGB'}]);
        const request = doc.setLightMode(2);
        assert.deepEqual(marks(request), ['configuration/light/mode[RGB]=set']);
        assert.throws(() => doc.setLightMode(7), /no lighting mode 7/);
    });

    test('key colours go as the colour table of mode 100, every key with its colour', () => {
        const doc = open('V647s');
        const request = doc.setKeyColours([2, 0], '#00FF80', {modeNumber: 100});
        assert.deepEqual(marks(request), ['configuration/light/mode[LightUp]=set']);
        const mode = find(request, 'configuration/light/mode[LightUp]');
        assert.equal(mode.get('index'), '100');
        assert.deepEqual(mode.elements().slice(0, 3).map((k) => [k.get('name'), k.get('rgb')]),
            [['ESC', '00ff80'], ['F1', '00ff80'], ['F2', 'ff0000']]);
        assert.equal(mode.elements().length, 104);
        assert.equal(doc.lightModeShown(), 100, 'the keyboard shows the colour table');
        assert.equal(find(doc.toText(), 'configuration/light/mode[LightUp]').get('index'), '1', 'the template keeps its mode');
    });
});

describe('VDR keyboard lighting shown', () => {
    test('the mode it was switched to last, by a mode of its own or by key colours', () => {
        const doc = open('V647s');
        const shown = () => doc.shownLightMode({colourTable: 100});
        assert.deepEqual(shown(), {index: 0, name: 'Default', colourTable: false});
        doc.setLightMode(2);
        assert.deepEqual(shown(), {index: 2, name: 'RGB', colourTable: false});
        doc.setKeyColours([0], '#00FF80', {modeNumber: 100});
        assert.deepEqual(shown(), {index: 1, name: 'LightUp', colourTable: true});
        assert.equal(doc.shownLightMode(), null, 'without a colour table the number names no mode');
        doc.setLightMode(2);
        assert.equal(shown().name, 'RGB');
    });
});

describe('PZO mouse', () => {
    test('a button set in the profile chosen, which is sent but not marked', () => {
        const doc = open('PZ386K');
        assert.equal(doc.profile(), 1);
        doc.setProfile(3, 4);
        assert.equal(doc.profile(), 3);
        const request = doc.assign('Button1', {kind: 'keys', modifiers: ['LCTRL'], key: 'C'}, d2);
        assert.deepEqual(marks(request), ['configuration/key[Button1]=set']);
        assert.equal(find(request, 'configuration/key[CurProfile]').get('value'), '3');
        assert.equal(find(request, 'configuration/key[Button1]/function').get('task'), 'LCTRL+C');
        for (const profile of [0, 5, 1.5, 'x'])
            assert.throws(() => doc.setProfile(profile, 4), /the profile must be a whole number from 1 to 4/, String(profile));
        assert.throws(() => open('XJSync').setProfile(1, 4), /no profiles/);
        assert.equal(open('XJSync').profile(), 0);
    });

    test('each profile keeps its own buttons, across a page start too', () => {
        const stored = new Map();
        const storage = {getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => stored.set(k, v)};
        const key = 'PZO-ZMC-V1.2.0';
        const sessions = new Sessions(storage);
        const session = sessions.get(key, 'PZ386K', drive('PZ386K'));
        sessions.useProfile(key, 2, 4);
        session.doc.switchOff('Button1');
        sessions.save(key);
        sessions.useProfile(key, 1, 4);
        assert.deepEqual(session.doc.buttons()[1].assignment, {type: 'MOUSE', task: '单击右键()'}, 'profile 1 as it was');
        assert.throws(() => sessions.useProfile(key, 5, 4), /from 1 to 4/);
        const again = new Sessions(storage).get(key, 'PZ386K', drive('PZ386K'));
        assert.equal(again.doc.profile(), 1);
        const later = new Sessions(storage);
        later.get(key, 'PZ386K', drive('PZ386K'));
        later.useProfile(key, 2, 4);
        const doc = later.get(key, 'PZ386K', drive('PZ386K')).doc;
        assert.equal(doc.profile(), 2);
        assert.equal(doc.buttons()[1].assignment, null, 'profile 2 keeps its button off');
        assert.equal(doc.deviceKey, key);
    });

    test('a profile file brings only what the mouse\'s engine takes: its buttons', () => {
        const other = open('PZ386K');
        other.setLight('light', 'LightSpeed', 1);
        other.assign('Button2', {kind: 'function', task: '单击左键()'}, d2);
        const requests = open('PZ386K').adopt(other, {parts: ['buttons']});
        assert.deepEqual(requests.map((r) => r.label), ['button 3']);
        assert.deepEqual(marks(requests[0].text), ['configuration/key[Button2]=set']);
    });
});

describe('0C45:8075 keyboard', () => {
    const matrix = {form: 'matrix'};

    test('key matrix entries: combinations by the modifier bits, macros of its memory by number', () => {
        const rows = [
            {name: 'a combination', assignment: {kind: 'keys', modifiers: ['LSHIFT', 'LCTRL', 'LWIN'], key: 'Page Up'},
                fn: {type: 'KEYBOARD', task: 'Ctrl+Shift+Win+Page Up'}},
            {name: 'a key alone', assignment: {kind: 'keys', modifiers: [], key: 'Enter'}, fn: {type: 'KEYBOARD', task: 'Enter'}},
            {name: 'the "+" key', assignment: {kind: 'keys', modifiers: ['LALT'], key: '+'}, fn: {type: 'KEYBOARD', task: 'Alt++'}},
            {name: 'a macro of slot 3, twice', assignment: {kind: 'macro', macro: copy, slot: 3, repeat: 2},
                fn: {type: 'MACRO', task: 'Copy  all:2|0|1', index: '2'}, play: {playtype: '1', playcount: '2'}},
            {name: 'a function', assignment: {kind: 'function', task: '计算器'}, fn: {type: 'MEDIA', task: '计算器'}},
        ];
        for (const row of rows) {
            const doc = open('Orbin');
            const request = doc.assign('Button9', row.assignment, d4, matrix);
            assert.deepEqual(marks(request), ['configuration/key[Button9]=set'], row.name);
            const fn = find(request, 'configuration/key[Button9]/function');
            assert.deepEqual(Object.fromEntries(fn.attributes), row.fn, row.name);
            for (const [attribute, value] of Object.entries(row.play || {}))
                assert.equal(find(request, 'configuration/key[Button9]').get(attribute), value, row.name);
        }
        const doc = open('Orbin');
        doc.assign('Button9', {kind: 'macro', macro: copy, slot: 3, repeat: 2}, d4, matrix);
        assert.deepEqual(doc.buttons()[9].assignment, {type: 'MACRO', task: 'Copy  all:2|0|1', macroNumber: 2, repeat: 2});
    });

    test('what its key matrix and macro memory cannot hold is refused', () => {
        const mouseMacro = {name: 'Click', events: [{type: 'mouseDown', button: 'left'}, {type: 'mouseUp', button: 'left'}]};
        const rows = [
            ['a modifier word as the key', {kind: 'keys', modifiers: [], key: 'Ctrl'}, /the key Ctrl cannot be assigned/],
            ['a key of another table', {kind: 'keys', modifiers: [], key: 'PAGEUP'}, /the key PAGEUP cannot be assigned/],
            ['a macro with mouse buttons', {kind: 'macro', macro: mouseMacro, slot: 1, repeat: 1}, /cannot hold the macro “Click”: event 1 is a mouse button/],
            ['a pause beyond 4095 ms', {kind: 'macro', macro: {name: 'Wait', events: [{type: 'delay', ms: 4096}]}, slot: 1, repeat: 1}, /event 1 pauses longer than the keyboard's 4095 ms/],
            ['a slot beyond the memory', {kind: 'macro', macro: copy, slot: 101, repeat: 1}, /macro slot must be a whole number from 1 to 100/],
            ['no repeat', {kind: 'macro', macro: copy, slot: 1, repeat: 0}, /repeat count/],
        ];
        for (const [name, assignment, message] of rows)
            assert.throws(() => open('Orbin').assign('Button9', assignment, d4, matrix), message, name);
        assert.ok(matrixKeys(d4).includes('Num +') && !matrixKeys(d4).some((k) => ['Ctrl', 'Shift', 'Alt', 'Win'].includes(k)));
    });

    test('key colours by lighting position, every key with its colour', () => {
        const doc = open('Orbin');
        assert.deepEqual(doc.keyColours()[1], {rc: 2, name: 'F1', rgb: 'ff0000', row: 0, col: 2});
        const request = doc.setKeyColours([2], '#123456');
        assert.deepEqual(marks(request), ['configuration/light/mode[LightUp]=set']);
        const sent = find(request, 'configuration/light/mode[LightUp]');
        assert.equal(sent.get('index'), '1', 'the template\'s mode');
        assert.equal(sent.elements().length, 104);
        assert.deepEqual(sent.elements().slice(0, 2).map((k) => [k.get('rc'), k.get('rgb')]), [['0', 'ff0000'], ['2', '123456']]);
    });

    test('its answer is the request without its set, reset and delete marks', () => {
        const doc = open('Orbin');
        const request = doc.setLight('light', 'LightSpeed', 2);
        assert.equal(marks(withoutActionMarks(request)).length, 0);
        assert.equal(withoutActionMarks('<a action="set" b="1"><c action="delete"/><d action="get"/></a>'),
            '<a  b="1"><c /><d action="get"/></a>');
    });

    test('the macro memory: slot n + 1 is macro n, keys by the keyboard\'s names', () => {
        const library = [
            {slot: 1, macro: {name: 'A', events: press('A')}},
            {slot: 3, macro: {name: 'Enter late', events: [{type: 'delay', ms: 300}, ...press('ENTER'), ...press('PAGEUP')]}},
            {slot: 4, macro: {name: 'Click', events: [{type: 'mouseDown', button: 'left'}]}},
        ];
        const memory = macroMemoryList(library, d4);
        assert.deepEqual(JSON.parse(memory.text), [{content: '键盘按下(A)键盘弹起(A)'}, {content: ''},
            {content: '延迟(300)键盘按下(Enter)键盘弹起(Enter)键盘按下(Page Up)键盘弹起(Page Up)'}, {content: ''}]);
        assert.equal(memory.count, 4);
        assert.deepEqual(memory.left.map((l) => [l.slot, l.name]), [[4, 'Click']]);
        assert.deepEqual(JSON.parse(macroMemoryList([], d4).text), []);
    });

    test('a macro memory that does not fit is refused whole', () => {
        // Starts from byte 400, 8 + 4 bytes an event: the third macro would
        // start past 4095.
        const long = (slot) => ({slot, macro: {name: `Long ${slot}`, events: Array(460).fill({type: 'delay', ms: 1})}});
        assert.throws(() => macroMemoryList([long(1), long(2), {slot: 3, macro: {name: 'A', events: press('A')}}], d4),
            /slot 3 would start at byte 4096/);
        assert.doesNotThrow(() => macroMemoryList([long(1), long(2)], d4));
        assert.throws(() => macroMemoryList([{slot: 101, macro: {name: 'A', events: press('A')}}], d4), /holds 100 macros/);
    });
});

describe('a keyboard with a screen', () => {
    test('a picture of the screen folder sent by its name there', () => {
        const doc = open('RT38');
        assert.equal(doc.screenImage(), '');
        const request = doc.setScreenImage('screen_7.png');
        assert.deepEqual(marks(request), ['configuration/key[GlobalScreen]=set']);
        assert.equal(find(request, 'configuration/key[GlobalScreen]').get('value'), 'screen/screen_7.png');
        assert.equal(doc.screenImage(), 'screen/screen_7.png');
        for (const name of ['', '.', '..', '../x.png', 'a/b.png', 'a\\b.png', 'C:x.png', 'a b.png', 'x&outdir=C:.png',
            'a%20.png', 'a"b.png', 'a\nb.png'])
            assert.throws(() => doc.setScreenImage(name), /not a picture of the screen folder/, JSON.stringify(name));
        assert.equal(open('T456').screenImage(), null);
        assert.throws(() => open('T456').setScreenImage('screen_7.png'), /no screen/);
    });
});

// The configuration document: the program's own templates in, the requests
// the engine reads out, and the engine's answers read back.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ConfigDocument, DocumentError, combinableKeys, readCombination} from '../../frontend/Halvard/js/document.js';
import {KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {assignmentLabel, buttonTitle, buttonsAreKeys, keyCap} from '../../frontend/Halvard/js/labels.js';
import {serializeXml} from '../../frontend/Halvard/js/xml.js';
import {drive, find, marks} from './fixtures.mjs';

const table = KeyTable.parse(drive('D2.0'));
const wirelessTable = KeyTable.parse(drive('D3.0'));
const open = (name) => ConfigDocument.parse(drive(name));

const copyMacro = {
    name: 'Copy',
    events: [
        {type: 'keyDown', key: 'LCTRL'}, {type: 'delay', ms: 30}, {type: 'keyDown', key: 'C'},
        {type: 'keyUp', key: 'C'}, {type: 'keyUp', key: 'LCTRL'},
        {type: 'mouseDown', button: 'left'}, {type: 'mouseUp', button: 'left'},
    ],
};

describe('a template read', () => {
    test('mouse: lighting, DPI levels, report rate and buttons', () => {
        const doc = open('T456');
        assert.equal(doc.kind, 'mouse');
        assert.equal(doc.deviceKey, 'QWT-GMC-V1.1.0');
        assert.deepEqual(doc.lightZones(), [{zone: 'light', keys: {
            LightMode: {value: '1', default: '1'}, LightRGB: {value: 'ff0000', default: 'ff0000'},
            LightBrightness: {value: '4', default: '4'}, LightSpeed: {value: '3', default: '3'},
            LightDirection: {value: '0', default: '0'}}}]);
        assert.deepEqual(doc.dpi(), {count: 4, current: 0, levels: [
            {level: 0, x: 1200, y: 1200, sync: true}, {level: 1, x: 2000, y: 2000, sync: true},
            {level: 2, x: 4000, y: 4000, sync: true}, {level: 3, x: 5000, y: 5000, sync: true}]});
        assert.equal(doc.reportRate(), 1000);
        const buttons = doc.buttons();
        assert.deepEqual(buttons.map((b) => b.label), ['LeftClick', 'RightClick', 'MiddleClick', 'Back', 'Forward', 'DPILoop']);
        assert.deepEqual(buttons[5], {name: 'Button5', label: 'DPILoop', row: null, col: null,
            assignment: {type: 'MOUSE', task: 'DPI循环'}});
    });

    test('keyboard: two lighting zones, a key layout, no DPI, macro slots are no buttons', () => {
        const doc = open('TM452P');
        assert.equal(doc.kind, 'keyboard');
        assert.deepEqual(doc.lightZones().map((z) => [z.zone, Object.keys(z.keys)]), [
            ['light', ['LightMode', 'LightRGB', 'LightBrightness', 'LightSpeed', 'LightDirection']],
            ['lightLeft', ['LightMode', 'LightRGB', 'LightSpeed']]]);
        assert.equal(doc.dpi(), null);
        assert.equal(doc.reportRate(), 0);
        const buttons = doc.buttons();
        assert.equal(buttons.length, 104);
        assert.deepEqual(buttons[1], {name: 'Button1', label: 'F1', row: 0, col: 2,
            assignment: {type: 'KEYBOARD', task: 'F1'}});
        assert.ok(!buttons.some((b) => b.name.startsWith('命令')));
    });

    test('RGB keyboard: key layout, colours of single keys by lighting position', () => {
        const doc = open('XJTX3641');
        assert.equal(doc.kind, 'keyboard');
        assert.equal(doc.deviceKey, '05ac024f');
        assert.equal(doc.buttons().length, 104);
        const colours = doc.keyColours();
        assert.equal(colours.length, 104);
        assert.deepEqual(colours.slice(0, 2), [{rc: 0, name: 'ESC', rgb: 'ff0000', row: 0, col: 0},
            {rc: 2, name: 'F1', rgb: 'ff0000', row: 0, col: 2}]);
        assert.ok(colours.every((k) => k.row !== null), 'every coloured key has its place');
        assert.deepEqual(open('T456').keyColours(), []);
    });

    test('wireless mouse: DPI levels, no report rate to change', () => {
        const doc = open('BX636PN');
        assert.equal(doc.deviceKey, '258A002E');
        assert.equal(doc.dpi().count, 4);
        assert.equal(doc.reportRate(), 0);
        assert.deepEqual(doc.buttons().map((b) => b.assignment.type), ['MOUSE', 'MOUSE', 'MOUSE', 'MOUSE', 'MOUSE', 'MOUSE']);
    });

    test('a mouse\'s primary button is the one with the left click; a keyboard has none', () => {
        for (const [template, primary] of [['T456', 'Button0'], ['PZ386K', 'Button0'], ['XJRQ215', 'Button0'],
            ['TM452P', null], ['Orbin', null]])
            assert.equal(open(template).primaryButton(), primary, template);
    });

    test('lighting list: six entries', () => {
        const entries = open('XJSync').syncEntries();
        assert.deepEqual(entries.map((e) => e.version), ['258A002E', '05AC024F', '', 'OMBREL', '', '']);
        assert.deepEqual(entries[1], {version: '05AC024F', name: 'QarvenDaskor无线机械键盘TX3641', model: 'XJTX3641', sync: 1,
            rgb: 'ff0000'});
    });

    test('no configuration document', () => {
        for (const text of ['', 'text', '<Driver/>', '<configuration><key></configuration>',
            '<configuration/><configuration/>', '<configuration a="1" a="2"/>', '<configuration>&bogus;</configuration>'])
            assert.throws(() => ConfigDocument.parse(text), DocumentError, JSON.stringify(text));
    });
});

describe('a keyboard drawn key by key', () => {
    // A cap holds five characters at the window's size; longer ones are cut.
    test('every key of the drawn keyboards has a cap that fits', () => {
        for (const model of ['TM452P', 'XJTX3641', 'Orbin']) {
            const doc = open(model);
            const names = [...doc.buttons().filter((b) => b.row !== null).map((b) => b.label),
                ...doc.keyColours().map((k) => k.name)];
            assert.ok(names.length > 100, model);
            assert.deepEqual(names.filter((n) => keyCap(n).length > 5), [], model);
        }
    });

    test('a key is named by its key in quotes, not as a number of keys; a mouse button by its number', () => {
        const titles = (model, names) => {
            const doc = open(model);
            return names.map((n) => buttonTitle(doc.buttons().find((b) => b.name === n), buttonsAreKeys(doc)));
        };
        const keyboard = open('TM452P').buttons();
        const named = (label) => keyboard.find((b) => b.label === label).name;
        assert.deepEqual(titles('TM452P', ['ESC', '4', 'Num 4', 'LSHIFT'].map(named)),
            ['Key “Esc”', 'Key “4”', 'Key “Num 4”', 'Key “Left Shift”']);
        assert.deepEqual(titles('T456', ['Button0', 'Button3']), ['Button 1', 'Button 4']);
    });

    // The tables spell some keys apart ("PRINTSCREEN", "Print Screen").
    test('a key has one cap whichever table spells it', () => {
        const keys = (name) => new Map([...drive(name).matchAll(/<key Name="[^"]*" Task="([^"]*)" vkCode="([^"]*)" ScanCode="([^"]*)" flag="([^"]*)"/g)]
            .map(([, task, vk, scan, flag]) => [`${vk}/${scan}/${flag}`, task]));
        const older = keys('D2.0');
        const apart = [...keys('D4.0')].filter(([code, task]) => older.has(code) && keyCap(older.get(code)) !== keyCap(task));
        assert.deepEqual(apart, []);
        assert.ok(older.size > 100);
    });
});

describe('a change marks only its own elements', () => {
    // Each row: the template, the change, the elements it marks, and values
    // the request carries (path -> attributes).
    const rows = [
        {name: 'lighting colour', template: 'T456', change: (d) => d.setLight('light', 'LightRGB', '#12AB34'),
            marks: ['configuration/light/mode[Default]=set', 'configuration/light/mode[Default]/key[LightRGB]=set'],
            values: {'configuration/light/mode[Default]/key[LightRGB]': {value: '12ab34'}}},
        {name: 'lighting brightness', template: 'T456', change: (d) => d.setLight('light', 'LightBrightness', 2),
            marks: ['configuration/light/mode[Default]=set', 'configuration/light/mode[Default]/key[LightBrightness]=set'],
            values: {'configuration/light/mode[Default]/key[LightBrightness]': {value: '2'}}},
        {name: 'side lighting speed', template: 'TM452P', change: (d) => d.setLight('lightLeft', 'LightSpeed', 1),
            marks: ['configuration/lightLeft/mode[Default]=set', 'configuration/lightLeft/mode[Default]/key[LightSpeed]=set'],
            values: {'configuration/lightLeft/mode[Default]/key[LightSpeed]': {value: '1'}}},
        {name: 'DPI level value makes it the active level', template: 'T456',
            change: (d) => d.setDpiLevel(2, {x: 3200, sync: true}), marks: ['configuration/dpi=set', 'configuration/dpi/key[Dpi2]=set'],
            values: {'configuration/dpi': {current: '2'}, 'configuration/dpi/key[Dpi2]': {x: '3200', y: '3200', sync: '1'},
                'configuration/dpi/key[Dpi1]': {x: '2000'}}},
        {name: 'DPI level with its own vertical value', template: 'T456',
            change: (d) => d.setDpiLevel(1, {x: 800, y: 1600, sync: false}), marks: ['configuration/dpi=set', 'configuration/dpi/key[Dpi1]=set'],
            values: {'configuration/dpi/key[Dpi1]': {x: '800', y: '1600', sync: '0'}}},
        {name: 'wireless mouse DPI level in its steps of 100', template: 'BX636PN',
            change: (d) => d.setDpiLevel(1, {x: 800, sync: true}, {step: 100}),
            marks: ['configuration/dpi=set', 'configuration/dpi/key[Dpi1]=set'],
            values: {'configuration/dpi': {current: '1', count: '4'}, 'configuration/dpi/key[Dpi1]': {x: '800', y: '800'}}},
        {name: 'RGB keyboard effect beyond the property devices\' scale', template: 'XJTX3641',
            change: (d) => d.setLight('light', 'LightMode', 17, {modes: {min: 0, max: 19}}),
            marks: ['configuration/light/mode[Default]=set', 'configuration/light/mode[Default]/key[LightMode]=set'],
            values: {'configuration/light/mode[Default]/key[LightMode]': {value: '17'}}},
        {name: 'colours of single keys carry every key', template: 'XJTX3641',
            change: (d) => d.setKeyColours([3, 88], '#112233'),
            marks: ['configuration/light/mode[LightUp]=set'],
            values: {'configuration/light/mode[LightUp]/key[F2]': {rc: '3', rgb: '112233'},
                'configuration/light/mode[LightUp]/key[V]': {rc: '88', rgb: '112233'},
                'configuration/light/mode[LightUp]/key[ESC]': {rc: '0', rgb: 'ff0000'}}},
        {name: 'lighting list: the whole list, no marks', template: 'XJSync',
            change: (d) => d.setSync([{version: '258a002e', sync: 2, rgb: '#00FF80'}, {version: '05AC024F', sync: 0, rgb: 'ff0000'}]),
            marks: [],
            values: {'configuration/key[UsbId]': {value: 'sync'},
                'configuration/devices/device[Qarven双模游戏鼠标RQ215]': {version: '258A002E', sync: '2', rgb: '00ff80'},
                'configuration/devices/device[QarvenDaskor无线机械键盘TX3641]': {sync: '0'},
                'configuration/devices/device[QarvenTESSALY游戏笔记本]': {version: 'OMBREL', sync: '1'}}},
        {name: 'report rate', template: 'T456', change: (d) => d.setReportRate(500),
            marks: ['configuration/parameters/key[Reportrate]=set'],
            values: {'configuration/parameters/key[Reportrate]': {value: '500'}}},
        {name: 'button function', template: 'T456', change: (d) => d.assign('Button3', {kind: 'function', task: 'DPI+'}, table),
            marks: ['configuration/key[Button3]=set'],
            values: {'configuration/key[Button3]/function': {type: 'MOUSE', task: 'DPI+'}}},
        {name: 'media function', template: 'T456', change: (d) => d.assign('Button4', {kind: 'function', task: '播放/暂停'}, table),
            marks: ['configuration/key[Button4]=set'],
            values: {'configuration/key[Button4]/function': {type: 'MEDIA', task: '播放/暂停'}}},
        {name: 'key combination, modifiers first in their order', template: 'TM452P',
            change: (d) => d.assign('Button1', {kind: 'keys', modifiers: ['LSHIFT', 'LCTRL'], key: 'C'}, table),
            marks: ['configuration/key[Button1]=set'],
            values: {'configuration/key[Button1]/function': {type: 'KEYBOARD', task: 'LCTRL+LSHIFT+C'}}},
        {name: 'a keypad key', template: 'TM452P',
            change: (d) => d.assign('Button1', {kind: 'keys', modifiers: [], key: 'Num 7'}, table),
            marks: ['configuration/key[Button1]=set'],
            values: {'configuration/key[Button1]/function': {type: 'KEYBOARD', task: 'Num 7'}}},
        {name: 'the "+" key held with Ctrl', template: 'T456',
            change: (d) => d.assign('Button2', {kind: 'keys', modifiers: ['LCTRL'], key: '+'}, table),
            marks: ['configuration/key[Button2]=set'],
            values: {'configuration/key[Button2]/function': {type: 'KEYBOARD', task: 'LCTRL++'}}},
        {name: 'macro with its play settings', template: 'T456',
            change: (d) => d.assign('Button3', {kind: 'macro', macro: copyMacro, repeat: 3, delay: 100}, table),
            marks: ['configuration/key[Button3]=set'],
            values: {'configuration/key[Button3]': {playtype: '1', playcount: '3', playdelay: '100'},
                'configuration/key[Button3]/function': {type: 'Macro',
                    task: '键盘按下(LCTRL)延迟(30)键盘按下(C)键盘弹起(C)键盘弹起(LCTRL)鼠标按下(左键)鼠标弹起(左键):1|100|3'}}},
        {name: 'button switched off', template: 'T456', change: (d) => d.switchOff('Button5'),
            marks: ['configuration/key[Button5]=delete'], values: {'configuration/key[Button5]/function': null}},
        {name: 'reset', template: 'TM452P', change: (d) => d.resetRequest(), marks: ['configuration=reset'], values: {}},
        {name: 'light read-back', template: 'T456', change: (d) => d.lightReadRequest(),
            marks: ['configuration/light/mode[Default]=get'], values: {}},
        {name: 'battery read-back', template: 'T456', change: (d) => d.batteryReadRequest(),
            marks: ['configuration/key[Electricity]=set'], values: {}},
        {name: 'the record\'s device key', template: 'T456',
            change: (d) => { d.setDeviceKey('qwt-gmc-v1.1.0'); return d.setReportRate(125); },
            marks: ['configuration/parameters/key[Reportrate]=set'],
            values: {'configuration/key[UsbId]': {value: 'qwt-gmc-v1.1.0'}}},
        {name: 'a later change keeps an earlier value but not its marks', template: 'T456',
            change: (d) => { d.setLight('light', 'LightRGB', '00ff80'); return d.setReportRate(250); },
            marks: ['configuration/parameters/key[Reportrate]=set'],
            values: {'configuration/light/mode[Default]/key[LightRGB]': {value: '00ff80'}}},
    ];
    for (const row of rows) {
        test(row.name, () => {
            const text = row.change(open(row.template));
            assert.deepEqual(marks(text), row.marks);
            for (const [path, attributes] of Object.entries(row.values)) {
                const element = find(text, path);
                if (attributes === null) {
                    assert.equal(element, null, path);
                    continue;
                }
                for (const [attribute, value] of Object.entries(attributes))
                    assert.equal(element.get(attribute), value, `${path} ${attribute}`);
            }
        });
    }
});

describe('a change the device cannot take is refused', () => {
    const tooLong = {name: 'long', events: Array.from({length: 86}, () => ({type: 'delay', ms: 10}))};
    const rows = [
        ['a colour of five digits', 'T456', (d) => d.setLight('light', 'LightRGB', '12345'), /colour/],
        ['brightness above the scale', 'T456', (d) => d.setLight('light', 'LightBrightness', 5), /0 to 4/],
        ['a light key the engine does not write', 'T456', (d) => d.setLight('light', 'LightSwitch', 1), /no light setting/],
        ['brightness of a zone without it', 'TM452P', (d) => d.setLight('lightLeft', 'LightBrightness', 1), /template has no LightBrightness/],
        ['a resolution off the step', 'T456', (d) => d.setDpiLevel(0, {x: 1234, sync: true}), /steps of 50/],
        ['a resolution above the range', 'T456', (d) => d.setDpiLevel(0, {x: 20000, sync: true}), /100 to 16000/],
        ['a DPI level the template lacks', 'T456', (d) => d.setDpiLevel(4, {x: 800, sync: true}), /no DPI level 4/],
        ['DPI on a keyboard', 'TM452P', (d) => d.setDpiLevel(0, {x: 800, sync: true}), /no DPI level/],
        ['a report rate without a code', 'T456', (d) => d.setReportRate(300), /no report rate 300/],
        ['a function the table lacks', 'T456', (d) => d.assign('Button0', {kind: 'function', task: 'Hotkey'}, table), /no function/],
        ['a mouse sensor\'s function on a keyboard key', 'TM452P', (d) => d.assign('Button1', {kind: 'function', task: 'DPI循环'}, table), /no function DPI循环 for a keyboard key/],
        // The engine reads the key "Ctrl" of this table as the left Ctrl,
        // whose code is another.
        ['a key the engine reads as another', 'TM452P', (d) => d.assign('Button1', {kind: 'keys', modifiers: [], key: 'Ctrl'}, wirelessTable), /cannot be assigned/],
        ['an empty macro', 'T456', (d) => d.assign('Button0', {kind: 'macro', macro: {events: []}, repeat: 1, delay: 0}, table), /no events/],
        ['a macro of 86 events', 'T456', (d) => d.assign('Button0', {kind: 'macro', macro: tooLong, repeat: 1, delay: 0}, table), /at most 85/],
        ['a macro key the table lacks', 'T456', (d) => d.assign('Button0', {kind: 'macro', macro: {events: [{type: 'keyDown', key: 'KANA'}]}, repeat: 1, delay: 0}, table), /no key KANA/],
        ['a macro delay above 16 bits', 'T456', (d) => d.assign('Button0', {kind: 'macro', macro: {events: [{type: 'delay', ms: 70000}]}, repeat: 1, delay: 0}, table), /0 to 65535/],
        ['a macro played no times', 'T456', (d) => d.assign('Button0', {kind: 'macro', macro: copyMacro, repeat: 0, delay: 0}, table), /repeat count/],
        ['a button the template lacks', 'T456', (d) => d.switchOff('Button6'), /no button Button6/],
        ['an effect beyond the device\'s', 'XJTX3641', (d) => d.setLight('light', 'LightMode', 20, {modes: {min: 0, max: 19}}), /0 to 19/],
        ['a mouse resolution between its steps', 'BX636PN', (d) => d.setDpiLevel(0, {x: 850, sync: true}, {step: 100}), /steps of 100/],
        ['a key colour at a position no key has', 'XJTX3641', (d) => d.setKeyColours([1, 3], 'ff0000'), /no key at lighting position 1/],
        ['key colours of no keys', 'XJTX3641', (d) => d.setKeyColours([], 'ff0000'), /choose the keys/],
        ['a key colour that is no colour', 'XJTX3641', (d) => d.setKeyColours([3], 'red'), /not a colour/],
        ['key colours of a template without them', 'XJSync', (d) => d.setKeyColours([3], 'ff0000'), /no colours of single keys/],
        ['a list effect beyond 19', 'XJSync', (d) => d.setSync([{version: '05AC024F', sync: 20, rgb: 'ff0000'}]), /0 to 19/],
        ['a device the list lacks', 'XJSync', (d) => d.setSync([{version: '1234ABCD', sync: 1, rgb: 'ff0000'}]), /no device 1234ABCD/],
        ['a list colour that is no colour', 'XJSync', (d) => d.setSync([{version: '258A002E', sync: 1, rgb: '#12345'}]), /not a colour/],
        ['a lighting list of a device template', 'BX636PN', (d) => d.setSync([]), /no lighting list/],
    ];
    for (const [name, template, change, message] of rows) {
        test(name, () => {
            const doc = open(template);
            const before = doc.toText();
            assert.throws(() => change(doc), (e) => e instanceof DocumentError && message.test(e.message));
            assert.equal(doc.toText(), before, 'the working copy is unchanged');
        });
    }
});

describe('key combinations as the engine reads them', () => {
    test('a combination reads back as its modifiers and key, in words', () => {
        const rows = [
            ['Win+Shift+F5', {modifiers: ['LSHIFT', 'LWIN'], key: 'F5'}, 'Win + Shift + F5'],
            ['Ctrl+Num LOCK', {modifiers: ['LCTRL'], key: 'Num LOCK'}, 'Ctrl + Num LOCK'],
            ['Num 7', {modifiers: [], key: 'Num 7'}, 'Num 7'],
            // A "+" at the end: a key name of its own with a "+", else the "+" key.
            ['LCTRL++', {modifiers: ['LCTRL'], key: '+'}, 'Ctrl + ='],
            ['+', {modifiers: [], key: '+'}, '='],
            ['LSHIFT+Num +', {modifiers: ['LSHIFT'], key: 'Num +'}, 'Shift + Num +'],
            ['c', {modifiers: [], key: 'C'}, 'C'],
        ];
        for (const [task, read, words] of rows) {
            assert.deepEqual(readCombination(task, table), read, task);
            assert.equal(assignmentLabel({type: 'KEYBOARD', task}, () => '', table), words, task);
        }
    });

    test('every key is offered that a combination carries as itself', () => {
        assert.deepEqual(combinableKeys(table), table.keys());
        for (const key of ['Num 7', 'Num LOCK', 'Num ENTER', '+', 'Num +'])
            assert.ok(combinableKeys(table).includes(key), key);
        // Read as the left modifiers, which have codes of their own.
        assert.deepEqual(wirelessTable.keys().filter((k) => !combinableKeys(wirelessTable).includes(k)),
            ['Ctrl', 'Shift', 'Alt', 'Win']);
    });
});

describe('a profile taken over', () => {
    // The T456 as a profile keeps it: changed through the page's own changes.
    const profile = () => {
        const other = open('T456');
        other.setLight('light', 'LightRGB', '00ff00');
        other.setDpiLevel(2, {x: 3200, sync: true});
        other.setDpiLevel(1, {x: 2000, sync: true});  // active, its value as it was
        other.setReportRate(500);
        other.assign('Button3', {kind: 'macro', macro: copyMacro, repeat: 2, delay: 0}, table);
        other.switchOff('Button5');
        return other;
    };

    test('the settings that differ are sent one by one, the active DPI level last', () => {
        const doc = open('T456');
        const requests = doc.adopt(profile());
        assert.deepEqual(requests.map((r) => [r.label, marks(r.text)]), [
            ['lighting colour', ['configuration/light/mode[Default]=set', 'configuration/light/mode[Default]/key[LightRGB]=set']],
            ['DPI level 3', ['configuration/dpi=set', 'configuration/dpi/key[Dpi2]=set']],
            ['DPI level 2, active', ['configuration/dpi=set', 'configuration/dpi/key[Dpi1]=set']],
            ['report rate', ['configuration/parameters/key[Reportrate]=set']],
            ['button 4', ['configuration/key[Button3]=set']],
            ['button 6', ['configuration/key[Button5]=delete']],
        ]);
        assert.equal(find(requests[1].text, 'configuration/dpi').get('current'), '2');
        assert.equal(find(requests[2].text, 'configuration/dpi').get('current'), '1');
        assert.equal(find(requests[4].text, 'configuration/key[Button3]').get('playcount'), '2');
        const other = profile();
        assert.deepEqual([doc.lightZones(), doc.dpi(), doc.reportRate(), doc.buttons()],
            [other.lightZones(), other.dpi(), other.reportRate(), other.buttons()]);
        assert.deepEqual(doc.adopt(profile()), [], 'nothing left to send');
    });

    test('only another active level sends that level', () => {
        const other = open('T456');
        other.setDpiLevel(3, {x: 5000, sync: true});
        assert.deepEqual(open('T456').adopt(other).map((r) => r.label), ['DPI level 4, active']);
    });

    test('a value the device cannot take refuses the whole profile', () => {
        const other = profile();
        other.root.child('light').child('mode', 'Default').child('key', 'LightBrightness').set('value', '9');
        const doc = open('T456');
        const before = doc.toText();
        assert.throws(() => doc.adopt(other), (e) => e instanceof DocumentError && /0 to 4/.test(e.message));
        assert.equal(doc.toText(), before);
    });

    test('a device\'s own effects and resolution steps count', () => {
        const keyboard = open('XJTX3641');
        keyboard.setLight('light', 'LightMode', 17, {modes: {min: 0, max: 19}});
        assert.throws(() => open('XJTX3641').adopt(keyboard), /0 to 9/);
        assert.deepEqual(open('XJTX3641').adopt(keyboard, {modes: {min: 0, max: 19}}).map((r) => r.label),
            ['lighting effect']);
        const mouse = open('BX636PN');
        mouse.root.child('dpi').child('key', 'Dpi1').set('x', '850').set('y', '850');
        assert.throws(() => open('BX636PN').adopt(mouse, {step: 100}), /steps of 100/);
    });
});

describe('answers', () => {
    // The engine's light read-back: its own copy written out again, the
    // declaration gone, "set" marks gone, the mode's "get" kept, the bytes
    // read in the keys and the first one also in the mode's index.
    function lightAnswer(doc, values) {
        const answer = ConfigDocument.parse(doc.lightReadRequest());
        const mode = answer.root.child('light').child('mode', 'Default');
        mode.set('index', String(values.LightMode));
        for (const [name, value] of Object.entries(values))
            mode.child('key', name).set('value', String(value));
        return '\n' + serializeXml(answer.root).replace(/></g, '>\n\t<');
    }

    test('a light read-back fills the light values, never the mode number', () => {
        const doc = open('TM452P');
        const answer = ConfigDocument.readAnswer(lightAnswer(doc, {LightMode: 3, LightBrightness: 2, LightSpeed: 1, LightDirection: 1}));
        assert.deepEqual(answer, {deviceKey: 'QWT-GKC-V1.1.1', battery: null,
            light: {LightMode: 3, LightBrightness: 2, LightSpeed: 1, LightDirection: 1}});
        doc.takeLight(answer.light);
        assert.deepEqual(Object.fromEntries(Object.entries(doc.lightZones()[0].keys).map(([k, v]) => [k, v.value])),
            {LightMode: '3', LightRGB: 'ff0000', LightBrightness: '2', LightSpeed: '1', LightDirection: '1'});
        assert.deepEqual(marks(doc.setLight('light', 'LightSpeed', 2)).length, 2);
        assert.equal(find(doc.toText(), 'configuration/light/mode[Default]').get('index'), '0');
    });

    test('a battery read-back gives the level', () => {
        const doc = open('T456');
        const text = doc.batteryReadRequest().replace(' action="set"', '').replace('name="Electricity" index="7" length="2" value=""',
            'name="Electricity" index="7" length="2" value="87,1"');
        assert.deepEqual(ConfigDocument.readAnswer(text), {deviceKey: 'QWT-GMC-V1.1.0', light: null, battery: 87});
    });

    test('an echo of a change reads as neither', () => {
        const doc = open('T456');
        assert.deepEqual(ConfigDocument.readAnswer(doc.setReportRate(250)), {deviceKey: 'QWT-GMC-V1.1.0', light: null, battery: null});
        assert.equal(ConfigDocument.readAnswer('<Driver/>'), null);
        assert.equal(ConfigDocument.readAnswer('no xml'), null);
    });
});

test('text survives reading and writing: references, quotes and other scripts', () => {
    const text = '\uFEFF<?xml version="1.0" encoding="UTF-8"?>\n<!-- c -->\n<configuration Ver="M1.0" name="本地配置">'
        + '<key name="UsbId" value="a&amp;b&lt;&quot;&#x41;&#66;"/><key name="x" value=\'"\'>t &gt; u</key></configuration>';
    const doc = ConfigDocument.parse(text);
    assert.equal(doc.deviceKey, 'a&b<"AB');
    const again = ConfigDocument.parse(doc.toText());
    assert.equal(again.deviceKey, 'a&b<"AB');
    assert.equal(again.toText(), doc.toText());
    assert.equal(again.root.child('key', 'x').get('value'), '"');
    assert.equal(again.root.child('key', 'x').children[0], 't > u');
});

// The keyboard as the Buttons and Key colours sections draw it: every
// keyboard template's keys where they sit on a real keyboard, the same place
// for a key in both sections, and key labels readable on the key's colour.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ConfigDocument} from '../../frontend/Halvard/js/document.js';
import {keyboardLayout, textColourOn} from '../../frontend/Halvard/js/key_layout.js';
import {drive} from './fixtures.mjs';

// The keyboards of the demo: templates that name their keys as the D2.0
// table does, and as D4.0 does ("Num Enter", "Page Up", "Space").
const KEYBOARDS = ['TM452P', 'V647s', 'RT38', 'Orbin', 'XJTX3641'];

// The layout each section draws, by the key's name: the Buttons section from
// the buttons, the Key colours section from the per-key lighting.
function drawn(template) {
    const doc = ConfigDocument.parse(drive(template));
    const byName = (layout, nameOf) => new Map(layout.keys.map((k) => [nameOf(k.item), k]));
    return {
        buttons: byName(keyboardLayout(doc.buttons(), (b) => b.label), (b) => b.label),
        colours: byName(keyboardLayout(doc.keyColours(), (k) => k.name), (k) => k.name),
    };
}

describe('the drawn keyboard', () => {
    for (const template of KEYBOARDS) {
        test(`${template}: keys sit and are sized as on the keyboard, in both sections`, () => {
            const {buttons, colours} = drawn(template);
            assert.equal(buttons.size, 104);
            // Both spellings of a key name the same key.
            const key = (...names) => {
                const name = names.find((n) => buttons.has(n));
                assert.ok(name, `${template} has none of ${names}`);
                return buttons.get(name);
            };
            const letter = key('A');
            const [num7, num4, num1, num0] = ['Num 7', 'Num 4', 'Num 1', 'Num 0'].map((n) => key(n));
            assert.deepEqual([num7.x, num4.x, num1.x, num0.x], [num1.x, num1.x, num1.x, num1.x], 'the keypad is one column');
            assert.deepEqual([num7.y, num4.y, num1.y, num0.y].map((y) => y - num7.y), [0, 1, 2, 3], 'one row apart');
            assert.equal(num0.w, 2 * num1.w, 'Num 0 spans two keys');
            assert.equal(key('Num .').x, num0.x + 2);
            for (const tall of [key('Num +'), key('Num ENTER', 'Num Enter')])
                assert.equal(tall.h, 2 * letter.h, 'two rows tall');
            assert.ok(key('SPACE', 'Space').w > 4 * letter.w, 'Space');
            for (const names of [['ENTER', 'Enter'], ['BACKSPACE', 'Backspace'], ['LSHIFT'], ['RSHIFT'], ['TAB', 'Tab'],
                ['CAPSLOCK', 'CapsLock']])
                assert.ok(key(...names).w > letter.w, names[0]);
            // The arrows' Up stands over Down, the keypad to their right.
            assert.equal(key('UP', 'Up').x, key('DOWN', 'Down').x);
            assert.ok(num1.x > key('RIGHT', 'Right').x + 1);
            assert.equal(key('ESC').y + 1.5, key('`').y, 'a gap under the function keys');

            // No two keys share any part of the board.
            const all = [...buttons.values()];
            for (const [i, a] of all.entries()) {
                for (const b of all.slice(i + 1)) {
                    const apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                    assert.ok(apart, `${a.item.label} and ${b.item.label} overlap`);
                }
            }
            const place = ({x, y, w, h}) => ({x, y, w, h});
            for (const [name, k] of colours)
                assert.deepEqual(place(k), place(buttons.get(name)), `${name} in Key colours`);
        });
    }

    test('a key the drawing does not know goes to the right end of its row', () => {
        const items = [{label: 'LCTRL', row: 5, col: 0}, {label: 'FN', row: 5, col: 9}, {label: 'SPACE', row: 5, col: 3},
            {label: 'MUTE', row: 0, col: 4}, {label: 'ESC', row: 0, col: 0}];
        const layout = keyboardLayout(items, (i) => i.label);
        const at = (label) => layout.keys.find((k) => k.item.label === label);
        assert.deepEqual(layout.keys.map((k) => k.item.label), items.map((i) => i.label), 'in the order given');
        assert.deepEqual([at('FN').x, at('FN').y], [at('SPACE').x + at('SPACE').w + 0.25, at('SPACE').y]);
        assert.deepEqual([at('MUTE').x, at('MUTE').y], [1.25, 0]);
        assert.equal(layout.width, at('FN').x + 1);
    });
});

test('a key label is black or white, whichever reads on the key colour', () => {
    const rows = [
        ['#000000', '#ffffff'], ['ffffff', '#000000'], ['#ff0000', '#000000'], ['#00ff80', '#000000'],
        ['#ffe000', '#000000'], ['#1040ff', '#ffffff'], ['#7f00ff', '#ffffff'], ['#808080', '#000000'],
        ['#404040', '#ffffff'], ['not a colour', '#ffffff'],
    ];
    for (const [fill, text] of rows)
        assert.equal(textColourOn(fill), text, fill);
});

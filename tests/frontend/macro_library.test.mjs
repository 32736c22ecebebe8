// Which macro of the library a button plays, once the macro was renamed,
// edited or removed after it was sent, and how that reads.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {ConfigDocument} from '../../frontend/Halvard/js/document.js';
import {KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {assignmentLabel} from '../../frontend/Halvard/js/labels.js';
import {MacroLibrary, playedMacro} from '../../frontend/Halvard/js/macros.js';
import {drive, find} from './fixtures.mjs';

const d2 = KeyTable.parse(drive('D2.0'));
const press = (key) => [{type: 'keyDown', key}, {type: 'keyUp', key}];
const hello = {name: 'Say hello', events: [...press('H'), ...press('I')]};

test('a button plays the slot it was given from: a rename shows, an edit is marked until it is sent again', () => {
    const library = new MacroLibrary();
    const slot = library.save(null, hello);
    const doc = ConfigDocument.parse(drive('T456'));
    const request = doc.assign('Button3', {kind: 'macro', macro: library.get(slot), slot, repeat: 2, delay: 0}, d2);
    assert.equal(find(request, 'configuration/key[Button3]/function').get('slot'), '1');
    const now = () => doc.buttons().find((b) => b.name === 'Button3').assignment;
    const label = () => assignmentLabel(now(), (a) => playedMacro(a, library, d2)?.macro.name || '', d2);
    assert.deepEqual(playedMacro(now(), library, d2), {slot: 1, macro: library.get(1), changed: false});

    library.save(1, {...hello, name: 'Greet'});
    assert.equal(label(), 'Macro “Greet” × 2');
    library.save(1, {name: 'Greet', events: press('H')});
    assert.equal(label(), 'Macro “Greet” × 2', 'the edited macro keeps its name on the button');
    assert.equal(playedMacro(now(), library, d2).changed, true);

    doc.assign('Button3', {kind: 'macro', macro: library.get(1), slot: 1, repeat: 2, delay: 0}, d2);
    assert.equal(playedMacro(now(), library, d2).changed, false, 'sent again');
    library.remove(1);
    assert.equal(playedMacro(now(), library, d2), null);
    assert.equal(label(), 'Macro × 2');
});

test('an assignment without a slot is found by its events, a key matrix by its number', () => {
    const library = new MacroLibrary();
    library.save(3, hello);
    const doc = ConfigDocument.parse(drive('T456'));
    doc.assign('Button3', {kind: 'macro', macro: hello, repeat: 1, delay: 0}, d2);
    const assignment = doc.buttons().find((b) => b.name === 'Button3').assignment;
    assert.equal(assignment.slot, undefined);
    assert.deepEqual(playedMacro(assignment, library, d2), {slot: 3, macro: library.get(3), changed: false});
    // Given from slot 1, whose macro then changed, while slot 3 holds what was sent.
    assert.equal(playedMacro({...assignment, slot: 1}, library, d2).slot, 3);
    assert.equal(playedMacro({...assignment, task: '键盘按下(Q):1|0|1'}, library, d2), null);
    assert.deepEqual(playedMacro({type: 'MACRO', task: 'x:1|0|1', macroNumber: 2}, library, d2),
        {slot: 3, macro: library.get(3), changed: false});
    assert.equal(playedMacro({type: 'KEYBOARD', task: 'A'}, library, d2), null);
});

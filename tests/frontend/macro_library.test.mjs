// Which macro of the library a button plays, once the macro was renamed,
// edited or removed after it was sent, and how that reads; which buttons of
// all the devices the page keeps play a saved macro's old version.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {ConfigDocument} from '../../frontend/Halvard/js/document.js';
import {KeyTable} from '../../frontend/Halvard/js/keytable.js';
import {assignmentLabel} from '../../frontend/Halvard/js/labels.js';
import {MacroLibrary, oldVersionPlayers, playedMacro} from '../../frontend/Halvard/js/macros.js';
import {savedText} from '../../frontend/Halvard/js/sections/macro_editor.js';
import {Sessions} from '../../frontend/Halvard/js/sessions.js';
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
    const label = () => assignmentLabel(now(), (a) => playedMacro(a, library)?.macro.name || '', d2);
    assert.deepEqual(playedMacro(now(), library), {slot: 1, macro: library.get(1), changed: false});

    library.save(1, {...hello, name: 'Greet'});
    assert.equal(label(), 'Macro “Greet” × 2');
    library.save(1, {name: 'Greet', events: press('H')});
    assert.equal(label(), 'Macro “Greet” × 2', 'the edited macro keeps its name on the button');
    assert.equal(playedMacro(now(), library).changed, true);

    doc.assign('Button3', {kind: 'macro', macro: library.get(1), slot: 1, repeat: 2, delay: 0}, d2);
    assert.equal(playedMacro(now(), library).changed, false, 'sent again');
    library.remove(1);
    assert.equal(playedMacro(now(), library), null);
    assert.equal(label(), 'Macro × 2');
});

test('an assignment without a slot is found by its events, a key matrix by its number', () => {
    const library = new MacroLibrary();
    library.save(3, hello);
    const doc = ConfigDocument.parse(drive('T456'));
    doc.assign('Button3', {kind: 'macro', macro: hello, repeat: 1, delay: 0}, d2);
    const assignment = doc.buttons().find((b) => b.name === 'Button3').assignment;
    assert.equal(assignment.slot, undefined);
    assert.deepEqual(playedMacro(assignment, library), {slot: 3, macro: library.get(3), changed: false});
    // Given from slot 1, whose macro then changed, while slot 3 holds what was sent.
    assert.equal(playedMacro({...assignment, slot: 1}, library).slot, 3);
    assert.equal(playedMacro({...assignment, task: '键盘按下(Q):1|0|1'}, library), null);
    assert.deepEqual(playedMacro({type: 'MACRO', task: 'x:1|0|1', macroNumber: 2}, library),
        {slot: 3, macro: library.get(3), changed: false});
    assert.equal(playedMacro({type: 'KEYBOARD', task: 'A'}, library), null);
});

test('a saved macro names the buttons of every device the page keeps that play its old version', () => {
    // The page's storage: a device opened in an earlier page, or now.
    const stored = new Map();
    const storage = {getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => stored.set(k, v),
        key: (i) => [...stored.keys()][i] ?? null, get length() { return stored.size; }};
    const library = new MacroLibrary();
    const slot = library.save(null, hello);
    const give = (sessions, key, model, labels) => {
        const {doc} = sessions.get(key, model, drive(model));
        for (const label of labels) {
            const name = doc.buttons().find((b) => b.label === label || b.name === label).name;
            doc.assign(name, {kind: 'macro', macro: library.get(slot), slot, repeat: 1, delay: 0}, d2);
        }
        sessions.save(key);
    };
    const earlier = new Sessions(storage);
    give(earlier, 'QWT-GKC-V1.1.1', 'TM452P', ['4']);
    give(earlier, 'PZO-ZMC-V1.2.0', 'PZ386K', []);
    earlier.useProfile('PZO-ZMC-V1.2.0', 2, 4);
    give(earlier, 'PZO-ZMC-V1.2.0', 'PZ386K', ['Button1']);
    earlier.useProfile('PZO-ZMC-V1.2.0', 1, 4);
    const now = new Sessions(storage);
    give(now, 'QWT-GMC-V1.1.0', 'T456', ['Button3']);
    const said = () => savedText(slot, oldVersionPlayers(slot, now.documents(), library));

    assert.equal(said(), 'Saved in slot 1.', 'every button plays the macro as it is');
    library.save(slot, {...hello, events: press('H')});
    assert.equal(said(), 'Saved in slot 1. 3 buttons on 3 devices play the macro as it was before (Button 4 of the '
        + 'T456; Key “4” of the TM452P; Button 2 of the PZ386K (profile 2)): the Buttons section of each device '
        + 'offers to send it again.');
    // Sent anew but to the mouse's button; four more of its buttons get the
    // macro as it is now.
    give(now, 'QWT-GKC-V1.1.1', 'TM452P', ['4']);
    give(now, 'PZO-ZMC-V1.2.0', 'PZ386K', []);
    now.useProfile('PZO-ZMC-V1.2.0', 2, 4);
    give(now, 'PZO-ZMC-V1.2.0', 'PZ386K', ['Button1']);
    give(now, 'QWT-GMC-V1.1.0', 'T456', ['Button1', 'Button2', 'Button4', 'Button5']);
    library.save(slot, {...hello, events: press('H')});  // kept once more as it is
    assert.equal(said(), 'Saved in slot 1. Button 4 of the T456 plays the macro as it was before: the Buttons '
        + 'section of the T456 offers to send it again.');
    library.save(slot, hello);
    assert.equal(said(), 'Saved in slot 1. 6 buttons on 3 devices play the macro as it was before (Button 2, '
        + 'Button 3, Button 5, Button 6 of the T456; 2 more): the Buttons section of each device offers to send it '
        + 'again.', 'the first four named');
});

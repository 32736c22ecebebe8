// Macro and profile files: the texts the page stores in them, and the file
// dialogs they go through, which answer nothing when cancelled.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ConfigDocument} from '../../frontend/Halvard/js/document.js';
import {DialogCommand} from '../../frontend/Halvard/js/file_dialogs.js';
import {MacroError, macroFileText, readMacroFile} from '../../frontend/Halvard/js/macros.js';
import {ProfileError, profileText, readProfile} from '../../frontend/Halvard/js/profiles.js';
import {createTransport} from '../../frontend/Halvard/js/transport.js';
import {fakePageApi, fakeTimers} from './fakes.mjs';
import {drive} from './fixtures.mjs';

const macro = {name: 'Copy', events: [{type: 'keyDown', key: 'LCTRL'}, {type: 'delay', ms: 30}, {type: 'keyUp', key: 'LCTRL'}]};

describe('file texts', () => {
    test('a macro file holds one macro, named for the file', () => {
        const text = macroFileText({...macro, name: ' Copy '});
        assert.equal(JSON.parse(text).name, 'Copy');
        assert.deepEqual(readMacroFile(text), macro);
    });

    test('a profile holds the working copy of its model', () => {
        const doc = ConfigDocument.parse(drive('T456'));
        doc.setReportRate(250);
        const text = profileText('Evening', 'T456', doc);
        assert.equal(JSON.parse(text).name, 'Evening');
        const read = readProfile(text, 'T456');
        assert.equal(read.name, 'Evening');
        assert.equal(read.doc.reportRate(), 250);
    });

    test('a text that is not the file asked for is refused in words', () => {
        const profile = profileText('Evening', 'T456', ConfigDocument.parse(drive('T456')));
        const macroText = macroFileText(macro);
        const rows = [
            [() => readMacroFile(profile), MacroError, /a profile, not a macro/],
            [() => readMacroFile('not json'), MacroError, /no macro/],
            [() => readMacroFile('{"name":"x","events":[{"type":"jump"}]}'), MacroError, /no known type/],
            // The library takes no macro without events, from a file either.
            [() => readMacroFile('{"name":"x","events":[]}'), MacroError, /“x” has no events/],
            [() => macroFileText({name: 'x', events: []}), MacroError, /“x” has no events/],
            [() => readProfile(macroText, 'T456'), ProfileError, /a macro, not a profile/],
            [() => readProfile(profile, 'TM452P'), ProfileError, /of the T456, not of the TM452P/],
            [() => readProfile('', 'T456'), ProfileError, /no profile/],
            [() => readProfile('{"model":"T456","configuration":"<Driver/>"}', 'T456'), ProfileError, /does not read/],
        ];
        for (const [read, type, message] of rows)
            assert.throws(read, (e) => e instanceof type && message.test(e.message), String(message));
    });
});

describe('a file-dialog command', () => {
    // A command on a fake program; log holds its states and outcomes.
    function setUp({withProgram = true} = {}) {
        const api = fakePageApi();
        if (!withProgram)
            delete api.ClientRequest;
        const timers = fakeTimers();
        const focus = new EventTarget();
        const command = new DialogCommand(createTransport(api, timers), {timers, focus, graceMs: 1000, timeoutMs: 60000});
        const log = [];
        command.watch((state) => log.push(state));
        const start = (tag) => command.start('SaveCommand', {CommandString: '{}'}, {
            answered: (text) => log.push(`${tag} answered ${text}`),
            failed: (e) => log.push(`${tag} failed ${e.reason}`),
        });
        return {api, timers, focus, command, log, start};
    }

    const rows = [
        {name: 'the user chose a file', run: ({api, start}) => { start('a'); api.answer(0, 'SaveCommand Success!'); },
            log: ['idle', 'waiting', 'idle', 'a answered SaveCommand Success!']},
        {name: 'the program could not write it', run: ({api, start}) => { start('a'); api.fail(0, 'SaveCommand is failed!'); },
            log: ['idle', 'waiting', 'idle', 'a failed failure']},
        // A cancelled dialog answers nothing: the window has the focus back
        // and nothing came, so the command goes quiet; a late answer counts.
        {name: 'the dialog closed without an answer', run: ({api, timers, focus, start, log}) => {
            start('a');
            focus.dispatchEvent(new Event('focus'));
            timers.advance(999);
            log.push('-');
            timers.advance(1);
            api.answer(0, 'late');
        }, log: ['idle', 'waiting', '-', 'idle', 'a answered late']},
        {name: 'no answer for long', run: ({timers, start}) => { start('a'); timers.advance(60000); },
            log: ['idle', 'waiting', 'idle']},
        {name: 'the user stops waiting', run: ({command, timers, focus, start}) => {
            start('a');
            command.stop();
            focus.dispatchEvent(new Event('focus'));
            timers.advance(60000);
        }, log: ['idle', 'waiting', 'idle']},
        {name: 'a newer run drops the older one\'s answer', run: ({api, start}) => {
            start('a');
            start('b');
            api.answer(0, 'old');
            api.answer(1, 'new');
        }, log: ['idle', 'waiting', 'idle', 'b answered new']},
        {name: 'no program', setUp: {withProgram: false}, run: ({start}) => start('a'),
            log: ['idle', 'waiting', 'idle', 'a failed unavailable']},
    ];
    for (const row of rows) {
        test(row.name, async () => {
            const context = setUp(row.setUp);
            row.run(context);
            await new Promise((resolve) => setImmediate(resolve));
            assert.deepEqual(context.log, row.log);
        });
    }
});

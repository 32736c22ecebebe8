// Requests and events over the page interface, and what becomes of changes
// sent to a device.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ChangeTracker, DONE, NO_ANSWER, NOT_SENT, PENDING, SENT} from '../../frontend/Halvard/js/changes.js';
import {DeviceSource, connectionText} from '../../frontend/Halvard/js/devices.js';
import {ConfigDocument, withoutActionMarks} from '../../frontend/Halvard/js/document.js';
import {RequestError, createTransport} from '../../frontend/Halvard/js/transport.js';
import {drive} from './fixtures.mjs';
import {fakePageApi, fakeTimers} from './fakes.mjs';

describe('transport', () => {
    test('a request carries its command and members and resolves with the answer', async () => {
        const api = fakePageApi();
        const transport = createTransport(api, fakeTimers());
        const answer = transport.request('GetLocalConf', {Name: 'T456'});
        assert.deepEqual(api.sent(), ['{"FuncName":"GetLocalConf","Name":"T456"}']);
        api.answer(0, '<configuration/>');
        assert.equal(await answer, '<configuration/>');
    });

    test('failure, time-out and a missing page interface reject in words', async () => {
        const api = fakePageApi();
        const timers = fakeTimers();
        const transport = createTransport(api, timers);
        // The words name no command; the command and the program's text stay
        // on the error.
        const failed = transport.request('GetDevicesList');
        api.fail(0, 'no scan');
        await assert.rejects(failed, (e) => e instanceof RequestError && e.message === 'the program could not do it'
            && e.funcName === 'GetDevicesList' && e.detail === 'no scan');

        const late = transport.request('GetDevicesList', {}, 30000);
        timers.advance(29999);
        api.answer(1, '[]');
        assert.equal(await late, '[]');

        const silent = transport.request('GetDevicesList', {}, 30000);
        timers.advance(30000);
        await assert.rejects(silent, (e) => e.message === 'the program did not answer within 30 s');
        api.answer(2, '[]');  // too late: nothing happens

        const outside = createTransport({}, timers);
        await assert.rejects(outside.request('GetDevicesList'), (e) => e.reason === 'unavailable');
        assert.equal(outside.notify('NoticeModify', {}), false);
    });

    test('no device list is told in a sentence that names no command', async () => {
        const rows = [
            ['no answer', (api, timers) => timers.advance(30000), 'The device list did not arrive.'],
            ['a failure', (api) => api.fail(0, 'GetDevicesList is failed!'), 'The program could not list the devices.'],
            ['no JSON', (api) => api.answer(0, '[{'), 'The device list from the program does not read.'],
            ['no list', (api) => api.answer(0, '{}'), 'The device list from the program does not read.'],
        ];
        for (const [name, answer, text] of rows) {
            const api = fakePageApi();
            const timers = fakeTimers();
            const list = new DeviceSource(createTransport(api, timers)).list();
            answer(api, timers);
            await assert.rejects(list, (e) => e.message === text, name);
        }
        await assert.rejects(new DeviceSource(createTransport({}, fakeTimers())).list(),
            (e) => e.message === 'This page runs outside the program: it cannot reach the devices.');
    });

    test('a record\'s connection in words', () => {
        for (const [record, text] of [[{ConnectStatus: '1'}, 'Connected'], [{ConnectStatus: '2'}, 'Not connected'],
            [{ConnectStatus: '0'}, 'Not connected'], [{}, '']])
            assert.equal(connectionText(record), text, JSON.stringify(record));
    });

    test('an event name is registered once and reaches every listener', () => {
        const api = fakePageApi();
        const transport = createTransport(api, fakeTimers());
        const seen = [];
        transport.on('DevicesChanged', (args) => seen.push(['a', args]));
        const stop = transport.on('DevicesChanged', (args) => seen.push(['b', args]));
        assert.deepEqual(api.registered, ['DevicesChanged']);
        api.emit('DevicesChanged', [0]);
        stop();
        api.emit('DevicesChanged', [0]);
        assert.deepEqual(seen, [['a', [0]], ['b', [0]], ['a', [0]]]);
    });
});

describe('changes', () => {
    const setup = () => {
        const api = fakePageApi();
        const timers = fakeTimers();
        const tracker = new ChangeTracker(createTransport(api, timers), {timeoutMs: 10000, timers});
        const doc = ConfigDocument.parse(drive('T456'));
        return {api, timers, tracker, doc, echo: (text) => api.emit('OnNotifySaveXml', [text])};
    };
    // The engine's light read-back: the request with the values read.
    const lightAnswer = (doc) => doc.lightReadRequest().replace(/name="LightSpeed" index="164" length="1" value="3"/, 'name="LightSpeed" index="164" length="1" value="2"');

    test('the echo of its request confirms a change, another text does not', () => {
        const {api, tracker, doc, echo} = setup();
        const text = doc.setReportRate(500);
        const change = tracker.send({label: 'rate', deviceKey: doc.deviceKey, text});
        assert.deepEqual(JSON.parse(api.sent()[0]), {FuncName: 'NoticeModify', XmlConfigStr: text});
        assert.equal(change.state, PENDING);
        echo(doc.setReportRate(250));
        assert.equal(change.state, PENDING);
        echo(text);
        assert.equal(change.state, DONE);
    });

    test('no answer within the time-out; an answer after it still confirms', () => {
        const {timers, tracker, doc, echo} = setup();
        const text = doc.setReportRate(500);
        const states = [];
        tracker.send({label: 'rate', deviceKey: doc.deviceKey, text}).watch((c) => states.push(c.state));
        timers.advance(10000);
        echo(text);
        assert.deepEqual(states, [PENDING, NO_ANSWER, DONE]);
    });

    test('a read-back answer of the same device confirms the read-back and brings its values', () => {
        const {tracker, doc, echo} = setup();
        const change = tracker.send({label: 'read', deviceKey: 'qwt-gmc-v1.1.0', text: doc.lightReadRequest(),
            confirm: (a) => a.light !== null});
        const other = ConfigDocument.parse(drive('T456'));
        other.setDeviceKey('QWT-GKC-V1.1.1');
        echo(lightAnswer(other));
        assert.equal(change.state, PENDING, 'an answer of another device');
        echo(lightAnswer(doc));
        assert.equal(change.state, DONE);
        assert.equal(change.answer.light.LightSpeed, 2);
    });

    test('a request without an answer is confirmed by the read-back sent after it', () => {
        const {api, tracker, doc, echo} = setup();
        const change = tracker.send({label: 'reset', deviceKey: doc.deviceKey, text: doc.resetRequest(),
            then: {text: doc.lightReadRequest(), confirm: (a) => a.light !== null}});
        assert.equal(api.sent().length, 2);
        echo(doc.resetRequest());  // an echo of the reset is no confirmation of it
        assert.equal(change.state, PENDING);
        echo(lightAnswer(doc));
        assert.equal(change.state, DONE);
        assert.equal(change.answer.light.LightSpeed, 2);
    });

    test('a dropped request does not take the answer of a newer one with the same text', () => {
        const {timers, tracker, doc, echo} = setup();
        const text = doc.setReportRate(500);
        const dropped = tracker.send({label: 'first', deviceKey: doc.deviceKey, text});
        timers.advance(10000);
        const again = tracker.send({label: 'again', deviceKey: doc.deviceKey, text});
        echo(text);
        assert.deepEqual([dropped.state, again.state], [NO_ANSWER, DONE]);
    });

    test('a change for an engine that never answers ends as sent, and no answer changes that', () => {
        const {api, timers, tracker, doc, echo} = setup();
        const text = doc.setReportRate(500);
        const states = [];
        tracker.send({label: 'rate', deviceKey: doc.deviceKey, text, confirm: 'none'}).watch((c) => states.push(c.state));
        assert.equal(api.sent().length, 1);
        echo(text);
        timers.advance(10000);
        assert.deepEqual(states, [SENT]);
    });

    test('an engine that answers with the request without its marks: that text confirms, the request does not', () => {
        const {tracker, doc, echo} = setup();
        const text = doc.setReportRate(500);
        const change = tracker.send({label: 'rate', deviceKey: doc.deviceKey, text, echo: withoutActionMarks(text)});
        echo(text);
        assert.equal(change.state, PENDING);
        echo(withoutActionMarks(text));
        assert.equal(change.state, DONE);
    });

    test('another command of a device that never answers ends as sent', () => {
        const {api, tracker} = setup();
        const change = tracker.command({label: 'macros', deviceKey: '0c458075', funcName: 'NoticeMacoModify',
            members: {Ver: '0c458075', MacroArr: '[]'}});
        assert.deepEqual(JSON.parse(api.sent()[0]), {FuncName: 'NoticeMacoModify', Ver: '0c458075', MacroArr: '[]'});
        assert.equal(change.state, SENT);
    });

    test('outside the program nothing is sent', () => {
        const timers = fakeTimers();
        const tracker = new ChangeTracker(createTransport({}, timers), {timers});
        assert.equal(tracker.send({label: 'x', deviceKey: 'K', text: '<configuration/>'}).state, NOT_SENT);
        assert.equal(tracker.command({label: 'x', deviceKey: 'K', funcName: 'NoticeMacoModify', members: {}}).state,
            NOT_SENT);
    });
});

// Changes sent to a device and what became of them. A change is sent with
// "NoticeModify" and stays pending until the engine confirms it through
// "OnNotifySaveXml": by sending the request back unchanged (its echo), or by
// an answer that a read-back request asked for. A change without either
// within the time-out reads "no answer"; an answer that comes later still
// confirms it. For a device whose engine never answers, a change is only
// sent.
import {ConfigDocument} from './document.js';

export const PENDING = 'pending';
export const DONE = 'done';
export const NO_ANSWER = 'no-answer';
export const NOT_SENT = 'not-sent';
export const SENT = 'sent';

const DEFAULT_TIMEOUT_MS = 10000;

class Change {
    constructor(label, deviceKey, deviceName = '') {
        this.label = label;
        this.deviceKey = deviceKey;
        this.deviceName = deviceName;
        this.state = PENDING;
        this.answer = null;
        this.listeners = new Set();
    }

    // fn(change) now and at each change of state; returns the function that stops it.
    watch(fn) {
        this.listeners.add(fn);
        fn(this);
        return () => this.listeners.delete(fn);
    }

    enter(state, answer = null) {
        this.state = state;
        if (answer)
            this.answer = answer;
        for (const fn of [...this.listeners])
            fn(this);
    }
}

export class ChangeTracker {
    // transport: as transport.js makes it; timers: setTimeout/clearTimeout.
    constructor(transport, {timeoutMs = DEFAULT_TIMEOUT_MS, timers = globalThis} = {}) {
        this.transport = transport;
        this.timeoutMs = timeoutMs;
        this.timers = timers;
        this.open = [];  // sent, not yet confirmed, oldest first
        this.listeners = new Set();
        transport.on('OnNotifySaveXml', (args) => this.received(String(args[0])));
    }

    // fn(change) for every change sent from now on.
    onChange(fn) {
        this.listeners.add(fn);
        return () => this.listeners.delete(fn);
    }

    // Sends a request for the device.
    //   text     the request (a configuration document)
    //   confirm  'echo' when the engine sends the request back, a
    //            function(answer) telling a read-back answer of this device
    //            (ConfigDocument.readAnswer) that confirms it, or 'none' for
    //            an engine that never answers: the change ends as sent
    //   echo     the text the engine sends back, when it is not the request
    //   then     for a request the engine never answers: a read-back
    //            {text, confirm} sent right after it, whose answer confirms both
    //   deviceName  what to call the receiver when it is no device of the
    //            list (a request for several devices)
    send({label, deviceKey, text, confirm = 'echo', echo = text, then = null, deviceName = ''}) {
        const change = new Change(label, deviceKey, deviceName);
        for (const fn of [...this.listeners])
            fn(change);
        if (!this.transport.notify('NoticeModify', {XmlConfigStr: text})) {
            change.enter(NOT_SENT);
            return change;
        }
        if (confirm === 'none') {
            change.enter(SENT);
            return change;
        }
        if (then) {
            const follow = this.track(new Change(label, deviceKey), then.text, then.confirm);
            if (!this.transport.notify('NoticeModify', {XmlConfigStr: then.text}))
                follow.enter(NOT_SENT);
            follow.watch((f) => change.enter(f.state, f.answer));
            return change;
        }
        return this.track(change, text, confirm, echo);
    }

    // Sends another command of the device that never answers (the macro
    // memory's "NoticeMacoModify"): the change ends as sent.
    command({label, deviceKey, funcName, members}) {
        const change = new Change(label, deviceKey);
        for (const fn of [...this.listeners])
            fn(change);
        change.enter(this.transport.notify(funcName, members) ? SENT : NOT_SENT);
        return change;
    }

    track(change, text, confirm, echo = text) {
        const entry = {change, text, confirm, echo};
        this.open.push(entry);
        this.timers.setTimeout(() => {
            if (change.state === PENDING)
                change.enter(NO_ANSWER);
        }, this.timeoutMs);
        return change;
    }

    // The oldest open entry that test accepts, a pending one before one
    // that has already timed out (a request the engine dropped never
    // answers, so a newer one's answer is not its).
    find(test) {
        const pending = this.open.findIndex((e) => e.change.state === PENDING && test(e));
        return pending >= 0 ? pending : this.open.findIndex(test);
    }

    // One "OnNotifySaveXml" text; the change it confirms, or null.
    received(text) {
        let found = this.find((e) => e.confirm === 'echo' && e.echo === text);
        let answer = null;
        if (found < 0) {
            answer = ConfigDocument.readAnswer(text);
            if (!answer)
                return null;
            const key = answer.deviceKey.toUpperCase();
            found = this.find((e) => typeof e.confirm === 'function'
                && e.change.deviceKey.toUpperCase() === key && e.confirm(answer));
        }
        if (found < 0)
            return null;
        const [entry] = this.open.splice(found, 1);
        entry.change.enter(DONE, answer);
        return entry.change;
    }
}

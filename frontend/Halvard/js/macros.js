// The page's macro library: numbered slots, each holding a macro in the
// page's own JSON form
//   {"name": "Copy", "events": [{"type": "keyDown", "key": "LCTRL"},
//     {"type": "delay", "ms": 30}, {"type": "keyUp", "key": "LCTRL"},
//     {"type": "mouseDown", "button": "left"}, ...]}
// with keys by their key-table names. A macro file holds one macro in this
// form (macroFileText), its name also the name the program proposes for the
// file; toJSON() is the library as the page keeps it. The document module
// turns a macro into the template's macro form.
import {macroEventText} from './document.js';

export const SLOT_COUNT = 30;
const TYPES = new Set(['keyDown', 'keyUp', 'mouseDown', 'mouseUp', 'delay']);

export class MacroError extends Error {}

// A checked copy of one macro in the JSON form; throws MacroError.
export function checkedMacro(value) {
    if (!value || typeof value !== 'object' || typeof value.name !== 'string' || !Array.isArray(value.events))
        throw new MacroError('a macro is an object with a name and a list of events');
    const name = value.name.trim();
    if (!name)
        throw new MacroError('a macro needs a name');
    const events = value.events.map((e, i) => {
        if (!e || !TYPES.has(e.type))
            throw new MacroError(`event ${i + 1} of “${name}” is of no known type`);
        if (e.type === 'delay') {
            if (!Number.isInteger(e.ms) || e.ms < 0)
                throw new MacroError(`event ${i + 1} of “${name}” waits no whole number of milliseconds`);
            return {type: e.type, ms: e.ms};
        }
        if (e.type === 'mouseDown' || e.type === 'mouseUp') {
            if (e.button !== 'left' && e.button !== 'right')
                throw new MacroError(`event ${i + 1} of “${name}” names no mouse button`);
            return {type: e.type, button: e.button};
        }
        if (typeof e.key !== 'string' || !e.key)
            throw new MacroError(`event ${i + 1} of “${name}” names no key`);
        return {type: e.type, key: e.key};
    });
    return {name, events};
}

// A macro file's macro: a checked macro with at least one event, as the
// editor keeps none without and a button plays none without.
function fileMacro(value) {
    const macro = checkedMacro(value);
    if (!macro.events.length)
        throw new MacroError(`“${macro.name}” has no events`);
    return macro;
}

export function macroFileText(macro) {
    return JSON.stringify(fileMacro(macro));
}

// The macro of a macro file's text; throws MacroError.
export function readMacroFile(text) {
    let json;
    try {
        json = JSON.parse(text);
    } catch (e) {
        throw new MacroError('the file holds no macro of this program');
    }
    if (json && typeof json === 'object' && typeof json.configuration === 'string')
        throw new MacroError('the file holds a profile, not a macro');
    return fileMacro(json);
}

export class MacroLibrary {
    constructor() {
        this.slots = new Map();  // slot number (1..SLOT_COUNT) -> macro
        this.listeners = new Set();
    }

    onChange(fn) {
        this.listeners.add(fn);
        return () => this.listeners.delete(fn);
    }

    changed() {
        for (const fn of [...this.listeners])
            fn(this);
    }

    // [{slot, macro}] in slot order.
    list() {
        return [...this.slots.entries()].sort((a, b) => a[0] - b[0]).map(([slot, macro]) => ({slot, macro}));
    }

    get(slot) {
        return this.slots.get(slot) || null;
    }

    // Stores a macro in its slot, or in the first free one when slot is
    // null; returns the slot.
    save(slot, macro) {
        const checked = checkedMacro(macro);
        let at = slot;
        if (at === null) {
            at = 1;
            while (this.slots.has(at))
                ++at;
        }
        if (!Number.isInteger(at) || at < 1 || at > SLOT_COUNT)
            throw new MacroError(`the library has slots 1 to ${SLOT_COUNT} only`);
        this.slots.set(at, checked);
        this.changed();
        return at;
    }

    remove(slot) {
        if (this.slots.delete(slot))
            this.changed();
    }

    toJSON() {
        return {macros: this.list().map(({slot, macro}) => ({slot, ...macro}))};
    }

    // Replaces the library by one in the JSON form; throws MacroError and
    // keeps the library as it was when the text is not one.
    load(json) {
        const macros = json && Array.isArray(json.macros) ? json.macros : null;
        if (!macros)
            throw new MacroError('a macro library is an object with a list of macros');
        const slots = new Map();
        for (const m of macros) {
            if (!Number.isInteger(m.slot) || m.slot < 1 || m.slot > SLOT_COUNT || slots.has(m.slot))
                throw new MacroError(`slot ${m.slot} is taken twice or out of 1 to ${SLOT_COUNT}`);
            slots.set(m.slot, checkedMacro(m));
        }
        this.slots = slots;
        this.changed();
    }
}

// The library's macro that a button's macro assignment ({type, task, slot?,
// macroNumber?} as the document gives it) plays: {slot, macro, changed}, or
// null when the library holds it no more. A key of a macro memory plays the
// memory's macro by its number. Any other assignment is found by the slot it
// was given from, else (given before the page noted slots, or brought by a
// profile) by its events; changed: the slot's macro is no longer the one the
// device was sent, which it plays until it is sent again. What was sent
// names only keys of the device's table, so the events compare without it.
export function playedMacro(assignment, library) {
    if (!assignment || String(assignment.type).toUpperCase() !== 'MACRO')
        return null;
    const entries = library.list();
    if (assignment.macroNumber !== undefined) {
        const entry = entries.find(({slot}) => slot === assignment.macroNumber + 1);
        return entry ? {...entry, changed: false} : null;
    }
    const sent = String(assignment.task).split(':')[0];
    const events = (macro) => {
        try {
            return macroEventText(macro, null);
        } catch (e) {
            return null;
        }
    };
    const given = assignment.slot === undefined ? null : entries.find(({slot}) => slot === assignment.slot) || null;
    const same = given && events(given.macro) === sent ? given : entries.find(({macro}) => events(macro) === sent);
    if (same)
        return {...same, changed: false};
    return given ? {...given, changed: true} : null;
}

// The buttons of the devices' settings given ([{deviceKey, model, doc}], as
// the page keeps them: Sessions.documents) that play the macro of slot as it was before it
// changed: [{device, button}] in their order. Each device plays the old
// events until it is sent the new ones.
export function oldVersionPlayers(slot, devices, library) {
    const players = [];
    for (const device of devices) {
        for (const button of device.doc.buttons()) {
            const found = playedMacro(button.assignment, library);
            if (found && found.changed && found.slot === slot)
                players.push({device, button});
        }
    }
    return players;
}

// The macro library and its editor: record key presses and releases (with
// the pauses between them if wanted) or add them by hand, add pauses and
// mouse clicks, change, reorder and remove events, and keep the macro in a
// slot of the library; save a macro to a macro file and load one back into
// the library. Buttons play macros of the library; a keyboard that plays
// macros of its own memory is given the whole library at once.
import {MACRO_MAX_DELAY_MS, MACRO_MAX_EVENTS} from '../document.js';
import {DialogCommand, failureText} from '../file_dialogs.js';
import {buttonTitle, buttonsAreKeys, keyLabel, macroEventLabel} from '../labels.js';
import {MacroError, macroFileText, oldVersionPlayers, readMacroFile} from '../macros.js';
import {dialogStatus, h} from '../ui.js';

const ADD_KINDS = [
    ['press', 'Key press (down and up)'], ['keyDown', 'Key down'], ['keyUp', 'Key up'], ['delay', 'Pause'],
    ['click', 'Mouse click'], ['mouseDown', 'Mouse button down'], ['mouseUp', 'Mouse button up'],
];
const MOUSE = [['left', 'Left button'], ['right', 'Right button']];
const EVENT_KINDS = {keyDown: 'Key down', keyUp: 'Key up', delay: 'Pause', mouseDown: 'Mouse down', mouseUp: 'Mouse up'};
// Recorded pauses are rounded to this many milliseconds.
const PAUSE_GRAIN_MS = 10;
// Buttons named at most where a saved macro says which play its old version.
const NAMED_PLAYERS = 4;

// What saving a macro in slot says, with the buttons of any device the page
// keeps that play the macro as it was before (oldVersionPlayers): how many,
// on how many devices, the first few by name, and where it is sent again.
export function savedText(slot, players) {
    const saved = `Saved in slot ${slot}.`;
    if (!players.length)
        return saved;
    const groups = new Map();  // a device's settings -> titles of its buttons
    for (const {device, button} of players) {
        if (!groups.has(device))
            groups.set(device, []);
        groups.get(device).push(buttonTitle(button, buttonsAreKeys(device.doc)));
    }
    let left = NAMED_PLAYERS;
    const named = [];
    for (const [device, titles] of groups) {
        if (left <= 0)
            break;
        const shown = titles.slice(0, left);
        left -= shown.length;
        const profile = device.profile ? ` (profile ${device.profile})` : '';
        named.push(`${shown.join(', ')} of the ${device.model}${profile}`);
    }
    const more = players.length - Math.min(players.length, NAMED_PLAYERS);
    const names = `${named.join('; ')}${more ? `; ${more} more` : ''}`;
    const deviceKeys = new Set(players.map(({device}) => String(device.deviceKey).toUpperCase()));
    const who = players.length === 1 ? `${names} plays`
        : `${players.length} buttons${deviceKeys.size > 1 ? ` on ${deviceKeys.size} devices` : ''} play`;
    const where = deviceKeys.size > 1 ? 'each device' : `the ${players[0].device.model}`;
    return `${saved} ${who} the macro as it was before${players.length > 1 ? ` (${names})` : ''}: `
        + `the Buttons section of ${where} offers to send it again.`;
}

export default {
    id: 'macros',
    title: 'Macros',
    families: ['property', 'vdr', 'pzo', 'hfd', 'rgb-keyboard'],
    available: (ctx) => ctx.doc.buttons().length > 0,

    render(ctx) {
        const element = h('div', {class: 'section-body macro-section'});
        const keys = ctx.keyTable.keys();
        const keyOptions = (chosen) => keys.map((k) => h('option', {value: k, selected: k === chosen}, keyLabel(k)));
        let slot = null;                        // the slot being edited, null for a new macro
        let events = [];                        // the events being edited
        let recording = null;                   // {last: time of the last event} while recording

        // ---- library
        const library = h('ul', {class: 'macro-library', 'aria-label': 'Macro library'});
        const newButton = h('button', {type: 'button', id: 'macro-new', onclick: () => edit(null)}, 'New macro');
        const showLibrary = () => {
            library.replaceChildren(...ctx.macros.list().map(({slot: s, macro}) => h('li', {},
                h('button', {type: 'button', class: `pick${s === slot ? ' selected' : ''}`, id: `macro-slot-${s}`,
                    'aria-pressed': s === slot ? 'true' : 'false', onclick: () => edit(s)},
                `${s}. ${macro.name}`, h('span', {class: 'muted'}, ` · ${macro.events.length} events`)))));
            if (!ctx.macros.list().length)
                library.append(h('li', {class: 'hint'}, 'No macros yet.'));
        };

        // ---- editor
        const name = h('input', {type: 'text', id: 'macro-name', maxlength: '40', autocomplete: 'off'});
        const list = h('ol', {class: 'macro-events', id: 'macro-events', 'aria-label': 'Events'});
        const count = h('span', {class: 'muted', id: 'macro-count'});
        const state = h('span', {class: 'change-state', id: 'macro-state', role: 'status', 'aria-live': 'polite'});
        const say = (text, kind = '') => {
            state.textContent = text;
            state.dataset.state = kind;
        };

        const showEvents = () => {
            list.replaceChildren(...events.map((e, i) => {
                let control;
                if (e.type === 'delay') {
                    control = h('input', {type: 'number', min: '0', max: String(MACRO_MAX_DELAY_MS), step: '10',
                        value: String(e.ms), 'aria-label': `Event ${i + 1}: pause in milliseconds`,
                        onchange: (ev) => { e.ms = Math.max(0, Math.round(Number(ev.target.value) || 0)); showEvents(); }});
                    control = h('span', {class: 'control'}, control, h('span', {class: 'unit'}, 'ms'));
                } else if (e.type === 'mouseDown' || e.type === 'mouseUp') {
                    control = h('select', {'aria-label': `Event ${i + 1}: mouse button`,
                        onchange: (ev) => { e.button = ev.target.value; showEvents(); }},
                    MOUSE.map(([v, l]) => h('option', {value: v, selected: v === e.button}, l)));
                } else {
                    control = h('select', {'aria-label': `Event ${i + 1}: key`,
                        onchange: (ev) => { e.key = ev.target.value; showEvents(); }}, keyOptions(e.key));
                }
                const move = (to) => {
                    const [moved] = events.splice(i, 1);
                    events.splice(to, 0, moved);
                    showEvents();
                    list.children[to].querySelector(to < i ? '.up' : '.down')?.focus();
                };
                return h('li', {class: `macro-event ${e.type}`, title: macroEventLabel(e)},
                    h('span', {class: 'event-label'}, EVENT_KINDS[e.type]), control,
                    h('button', {type: 'button', class: 'quiet up', 'aria-label': `Move event ${i + 1} up`,
                        disabled: i === 0, onclick: () => move(i - 1)}, '↑'),
                    h('button', {type: 'button', class: 'quiet down', 'aria-label': `Move event ${i + 1} down`,
                        disabled: i === events.length - 1, onclick: () => move(i + 1)}, '↓'),
                    h('button', {type: 'button', class: 'quiet', 'aria-label': `Remove event ${i + 1}`,
                        onclick: () => { events.splice(i, 1); showEvents(); }}, '✕'));
            }));
            count.textContent = `${events.length} of ${MACRO_MAX_EVENTS} events`;
            count.classList.toggle('over', events.length > MACRO_MAX_EVENTS);
        };

        // Adding by hand.
        const addKind = h('select', {id: 'macro-add-kind'}, ADD_KINDS.map(([v, l]) => h('option', {value: v}, l)));
        const addKey = h('select', {id: 'macro-add-key', 'aria-label': 'Key'}, keyOptions('A'));
        const addMs = h('input', {type: 'number', id: 'macro-add-ms', min: '0', max: String(MACRO_MAX_DELAY_MS), step: '10',
            value: '50', 'aria-label': 'Pause in milliseconds'});
        const addMouse = h('select', {id: 'macro-add-mouse', 'aria-label': 'Mouse button'},
            MOUSE.map(([v, l]) => h('option', {value: v}, l)));
        const addMsBox = h('span', {class: 'control'}, addMs, h('span', {class: 'unit'}, 'ms'));
        const showAdd = () => {
            const kind = addKind.value;
            addKey.hidden = !['press', 'keyDown', 'keyUp'].includes(kind);
            addMsBox.hidden = kind !== 'delay';
            addMouse.hidden = !['click', 'mouseDown', 'mouseUp'].includes(kind);
        };
        addKind.addEventListener('change', showAdd);
        const addButton = h('button', {type: 'button', id: 'macro-add', onclick: () => {
            const kind = addKind.value;
            if (kind === 'press')
                events.push({type: 'keyDown', key: addKey.value}, {type: 'keyUp', key: addKey.value});
            else if (kind === 'keyDown' || kind === 'keyUp')
                events.push({type: kind, key: addKey.value});
            else if (kind === 'delay')
                events.push({type: 'delay', ms: Math.max(0, Math.round(Number(addMs.value) || 0))});
            else if (kind === 'click')
                events.push({type: 'mouseDown', button: addMouse.value}, {type: 'mouseUp', button: addMouse.value});
            else
                events.push({type: kind, button: addMouse.value});
            showEvents();
        }}, 'Add');

        // Recording key presses and releases in the page.
        const recordButton = h('button', {type: 'button', id: 'macro-record', 'aria-pressed': 'false'}, 'Record keys');
        const recordPauses = h('input', {type: 'checkbox', id: 'macro-record-pauses', checked: true});
        const onKey = (e) => {
            if (!recording)
                return;
            e.preventDefault();
            e.stopPropagation();
            if (e.key === 'Escape' && e.type === 'keydown') {
                stopRecording();
                return;
            }
            if (e.repeat || e.key === 'Escape')
                return;
            // The key-code list names keys as the property devices' table
            // does; the device's own table may name them otherwise.
            const key = ctx.keyTable.keyFor(ctx.keyCodes.taskForEvent(e));
            if (!key) {
                say(`The device has no key for ${e.code || e.key}; it was left out.`, 'refused');
                return;
            }
            const time = e.timeStamp;
            if (recordPauses.checked && recording.last !== null && events.length) {
                const ms = Math.min(MACRO_MAX_DELAY_MS, Math.round((time - recording.last) / PAUSE_GRAIN_MS) * PAUSE_GRAIN_MS);
                if (ms > 0)
                    events.push({type: 'delay', ms});
            }
            recording.last = time;
            events.push({type: e.type === 'keydown' ? 'keyDown' : 'keyUp', key});
            showEvents();
        };
        const stopRecording = () => {
            recording = null;
            recordButton.setAttribute('aria-pressed', 'false');
            recordButton.textContent = 'Record keys';
            document.removeEventListener('keydown', onKey, true);
            document.removeEventListener('keyup', onKey, true);
            say('Recording stopped.');
        };
        recordButton.addEventListener('click', () => {
            if (recording) {
                stopRecording();
                return;
            }
            recording = {last: null};
            recordButton.setAttribute('aria-pressed', 'true');
            recordButton.textContent = 'Stop recording';
            document.addEventListener('keydown', onKey, true);
            document.addEventListener('keyup', onKey, true);
            say('Recording: press and release keys. Esc stops.', 'pending');
        });

        const save = h('button', {type: 'button', id: 'macro-save', class: 'primary', onclick: () => {
            if (events.length > MACRO_MAX_EVENTS) {
                say(`A macro holds at most ${MACRO_MAX_EVENTS} events.`, 'refused');
                return;
            }
            if (!events.length) {
                say('Add events first.', 'refused');
                return;
            }
            try {
                slot = ctx.macros.save(slot, {name: name.value, events});
                remove.disabled = false;
                showLibrary();
                // Each device keeps playing what it was sent.
                say(savedText(slot, oldVersionPlayers(slot, ctx.keptDevices(), ctx.macros)), 'done');
            } catch (e) {
                if (!(e instanceof MacroError))
                    throw e;
                say(e.message, 'refused');
            }
        }}, 'Save macro');
        const remove = h('button', {type: 'button', id: 'macro-delete', onclick: () => {
            if (slot !== null)
                ctx.macros.remove(slot);
            edit(null);
            say('Macro deleted.');
        }}, 'Delete');

        // Macro files.
        const files = new DialogCommand(ctx.transport);
        const fileState = dialogStatus('macro-file-state', files);
        const saveFile = h('button', {type: 'button', id: 'macro-file-save', onclick: () => {
            let text;
            try {
                text = macroFileText({name: name.value, events});
            } catch (e) {
                if (!(e instanceof MacroError))
                    throw e;
                fileState.failed(e.message);
                return;
            }
            files.start('SaveCommand', {CommandString: text}, {
                answered: () => fileState.done('Macro file saved.'),
                failed: (e) => fileState.failed(`The macro file was not saved: ${failureText(e, true)}.`),
            });
        }}, 'Save to file…');
        const loadFile = h('button', {type: 'button', id: 'macro-file-load', onclick: () => files.start('LoadCommand', {}, {
            answered: (text) => {
                try {
                    const macro = readMacroFile(text);
                    edit(ctx.macros.save(null, macro));
                    fileState.done(`“${macro.name}” loaded into slot ${slot}.`);
                } catch (e) {
                    if (!(e instanceof MacroError))
                        throw e;
                    fileState.failed(`The macro file was not loaded: ${e.message}.`);
                }
            },
            failed: (e) => fileState.failed(`The macro file was not loaded: ${failureText(e, false)}.`),
        })}, 'Load from file…');

        function edit(s) {
            if (recording)
                stopRecording();
            slot = s;
            const macro = s === null ? null : ctx.macros.get(s);
            events = macro ? macro.events.map((e) => ({...e})) : [];
            name.value = macro ? macro.name : `Macro ${ctx.macros.list().length + 1}`;
            remove.disabled = s === null;
            say('');
            showLibrary();
            showEvents();
        }

        // The library into the keyboard's macro memory.
        const memoryState = h('span', {class: 'change-state', id: 'macro-memory-state', role: 'status', 'aria-live': 'polite'});
        const memoryView = {
            show: (change) => change.watch((c) => {
                memoryState.dataset.state = c.state;
                memoryState.textContent = c.state === 'sent' ? 'Written (the keyboard does not answer).'
                    : 'Not written: the program cannot be reached.';
            }),
            error: (message) => {
                memoryState.dataset.state = 'refused';
                memoryState.textContent = `Not written: ${message}.`;
            },
        };
        const writeMemory = ctx.writeMacros ? h('button', {type: 'button', id: 'macro-memory-write', onclick: () => {
            const written = ctx.writeMacros(memoryView);
            if (written && written.left.length) {
                memoryState.dataset.state = 'refused';
                memoryState.textContent = `Written, but without ${written.left.map((l) => `“${l.name}” (${l.why})`)
                    .join(', ')}: the keyboard cannot hold ${written.left.length === 1 ? 'it' : 'them'}.`;
            }
        }}, 'Write the library to the keyboard') : null;

        const stop = ctx.macros.onChange(showLibrary);
        element.append(
            h('div', {class: 'macro-library-box'}, h('h3', {}, 'Library'), library, newButton),
            h('div', {class: 'macro-editor'},
                h('div', {class: 'field'}, h('label', {for: name.id}, 'Name'), h('span', {class: 'control'}, name)),
                h('div', {class: 'macro-tools'}, recordButton,
                    h('span', {class: 'check'}, recordPauses, h('label', {for: recordPauses.id}, 'with the pauses'))),
                h('div', {class: 'macro-tools'}, h('label', {for: addKind.id}, 'Add'), addKind, addKey, addMsBox, addMouse,
                    addButton),
                h('div', {class: 'macro-list-head'}, h('h3', {}, 'Events'), count),
                list,
                h('div', {class: 'actions'}, save, remove, state),
                h('div', {class: 'actions macro-files'}, saveFile, loadFile, fileState.element),
                writeMemory ? h('div', {class: 'actions macro-memory'}, writeMemory, memoryState) : null));
        showAdd();
        edit(null);
        return {element, dispose: () => { stop(); if (recording) stopRecording(); }};
    },
};

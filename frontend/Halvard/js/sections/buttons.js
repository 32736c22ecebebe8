// Button assignments: pick a button (from a list on mice, from the key layout
// on keyboards) and give it a function of the key table, a key or key
// combination, a macro of the library, or switch it off. On a device that
// keeps its buttons per profile, the profile comes first; on a keyboard whose
// keys play macros of its own memory, giving a key a macro writes the
// library into that memory first.
import {DocumentError, MACRO_MAX_DELAY_MS, MACRO_MAX_REPEAT, MODIFIERS, combinableKeys, matrixKeys,
    readCombination} from '../document.js';
import {GROUPS, assignmentLabel, buttonTitle as titleOf, buttonsAreKeys, functionLabel, keyCap, keyLabel,
    modifierLabel} from '../labels.js';
import {keyboardDrawing, keyboardLayout} from '../key_layout.js';
import {playedMacro} from '../macros.js';
import {answers, changeState, h} from '../ui.js';

const KINDS = [['function', 'Function'], ['keys', 'Key or combination'], ['macro', 'Macro'], ['off', 'Off']];

export default {
    id: 'buttons',
    title: 'Buttons',
    families: ['property', 'vdr', 'pzo', 'hfd', 'rgb-keyboard', 'wireless-mouse'],
    available: (ctx) => ctx.doc.buttons().length > 0,

    render(ctx) {
        const element = h('div', {class: 'section-body buttons-section'});
        const form = ctx.device.traits.keyForm;
        const matrix = form === 'matrix';
        // What the device's engine can give a button.
        const kinds = KINDS.filter(([kind]) => ctx.device.traits.assignKinds.includes(kind));
        const factory = new Map(ctx.pristine.buttons().map((b) => [b.name, b]));
        const keyboard = buttonsAreKeys(ctx.doc);
        const changes = new Map();  // button -> its latest change
        let selected = ctx.doc.buttons()[0].name;

        // The library's macro an assignment plays, from the one library every
        // view reads: a rename or an edit shows here at once.
        const played = (assignment) => playedMacro(assignment, ctx.macros);
        const macroName = (assignment) => {
            const found = played(assignment);
            return found ? found.macro.name : '';
        };
        // Buttons whose macro was edited since it was sent: the device still
        // plays the old one.
        const changedMacro = (name) => {
            const found = played(current(name).assignment);
            return found && found.changed ? found : null;
        };
        const current = (name) => ctx.doc.buttons().find((b) => b.name === name);
        const buttonTitle = (name) => titleOf(factory.get(name), keyboard);
        const factoryLabel = (name) => assignmentLabel(factory.get(name).assignment, macroName, ctx.keyTable);

        // ---- the profile whose buttons are shown and changed
        const profileButtons = [];
        const profileBar = ctx.profiles ? h('div', {class: 'actions profile-bar', role: 'group', 'aria-label': 'Profile'},
            h('span', {class: 'muted'}, 'Profile'),
            Array.from({length: ctx.profiles.count}, (_, i) => {
                const button = h('button', {type: 'button', id: `profile-${i + 1}`, class: 'quiet',
                    onclick: () => ctx.profiles.use(i + 1)}, String(i + 1));
                profileButtons.push(button);
                return button;
            }),
            h('span', {class: 'hint'}, 'Each profile has buttons of its own: changes go to the profile chosen here.')) : null;
        let shownProfile = ctx.doc.profile();
        const showProfile = () => {
            profileButtons.forEach((b, i) => b.setAttribute('aria-pressed', ctx.doc.profile() === i + 1 ? 'true' : 'false'));
            // The changes shown are those of the profile shown.
            if (ctx.doc.profile() !== shownProfile) {
                shownProfile = ctx.doc.profile();
                changes.clear();
                for (const item of pickers.values())
                    delete item.dataset.state;
            }
        };

        // ---- the picker
        // A keyboard's keys where they are on the keyboard, a mouse's buttons
        // in a list.
        const pickers = new Map();
        const pickItem = (b) => {
            const item = h('button', {type: 'button', id: `pick-${b.name}`, class: 'pick',
                dataset: {button: b.name}, onclick: () => select(b.name)});
            pickers.set(b.name, item);
            return item;
        };
        const layout = keyboard ? keyboardLayout(ctx.doc.buttons(), (b) => b.label) : null;
        const group = {role: 'group', 'aria-label': keyboard ? 'Keys' : 'Buttons', onkeydown: (e) => moveFocus(e)};
        const picker = keyboard ? keyboardDrawing(layout, (key) => pickItem(key.item), group)
            : h('div', {class: 'button-list', ...group}, ctx.doc.buttons().map(pickItem));
        const showPicker = (name) => {
            const item = pickers.get(name);
            const assignment = assignmentLabel(current(name).assignment, macroName, ctx.keyTable);
            if (keyboard) {
                item.replaceChildren(keyCap(factory.get(name).label));
            } else {
                item.replaceChildren(h('span', {class: 'pick-name'}, buttonTitle(name),
                    h('span', {class: 'muted'}, ` · ${factoryLabel(name)}`)), h('span', {class: 'pick-assignment'}, assignment));
            }
            const stale = changedMacro(name);
            if (stale && !keyboard)
                item.append(h('span', {class: 'pick-stale'}, 'changed since it was sent'));
            item.title = `${buttonTitle(name)}: ${assignment}${stale ? ' (changed since it was sent)' : ''}`;
            item.classList.toggle('changed', assignment !== factoryLabel(name));
            item.classList.toggle('stale', Boolean(stale));
            item.setAttribute('aria-pressed', name === selected ? 'true' : 'false');
            item.tabIndex = name === selected ? 0 : -1;
        };
        // One stop in the tab order; the arrow keys move between the buttons,
        // on a keyboard to the nearest key that way.
        const places = keyboard ? layout.keys.map((k) => ({name: k.item.name, x: k.x, y: k.y, w: k.w, h: k.h}))
            : ctx.doc.buttons().map((b, i) => ({name: b.name, x: 0, y: i, w: 1, h: 1}));
        const moveFocus = (e) => {
            const steps = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
            const here = places.find((p) => pickers.get(p.name) === document.activeElement);
            if (!steps[e.key] || !here)
                return;
            e.preventDefault();
            const [dx, dy] = steps[e.key];
            const cx = (p) => p.x + p.w / 2;
            const cy = (p) => p.y + p.h / 2;
            // Sideways only to keys beside this one; up and down to the
            // nearest row that way first.
            const candidates = places.filter((p) => (dx ? Math.sign(cx(p) - cx(here)) === dx
                && p.y < here.y + here.h && here.y < p.y + p.h : Math.sign(cy(p) - cy(here)) === dy));
            const distance = (p) => (dy ? Math.abs(cy(p) - cy(here)) * 100 : 0) + Math.abs(cx(p) - cx(here));
            const next = candidates.sort((a, b) => distance(a) - distance(b))[0];
            if (next) {
                select(next.name);
                pickers.get(next.name).focus();
            }
        };

        // ---- the editor
        const heading = h('h3', {id: 'assign-heading'});
        const now = h('p', {class: 'assign-now', id: 'assign-now'});
        const kindRadios = kinds.map(([kind, label]) => {
            const radio = h('input', {type: 'radio', name: 'assign-kind', id: `assign-kind-${kind}`, value: kind,
                onchange: () => showKind(kind)});
            return {kind, radio, label: h('label', {for: radio.id}, label)};
        });

        const functionSelect = h('select', {id: 'assign-function'});
        const groups = {};
        for (const f of ctx.keyTable.functions(ctx.doc.kind)) {
            if (!groups[f.group])
                groups[f.group] = functionSelect.appendChild(h('optgroup', {label: GROUPS[f.group] || f.group}));
            groups[f.group].append(h('option', {value: f.task}, functionLabel(f.task)));
        }

        const keySelect = h('select', {id: 'assign-key'}, (matrix ? matrixKeys(ctx.keyTable) : combinableKeys(ctx.keyTable))
            .map((k) => h('option', {value: k}, keyLabel(k))));
        const modifierBoxes = MODIFIERS.map((m) => {
            const box = h('input', {type: 'checkbox', id: `assign-mod-${m}`, value: m});
            return {m, box, label: h('label', {for: box.id}, modifierLabel(m))};
        });

        const macroSelect = h('select', {id: 'assign-macro'});
        const repeat = h('input', {type: 'number', id: 'assign-repeat', min: '1', max: String(MACRO_MAX_REPEAT), value: '1'});
        const pause = h('input', {type: 'number', id: 'assign-pause', min: '0', max: String(MACRO_MAX_DELAY_MS), step: '10', value: '0'});
        const fillMacros = () => {
            const keep = macroSelect.value;
            macroSelect.replaceChildren(...ctx.macros.list().map(({slot, macro}) =>
                h('option', {value: String(slot)}, `${slot}. ${macro.name}`)));
            if (keep)
                macroSelect.value = keep;
            noMacros.hidden = ctx.macros.list().length > 0;
            macroSelect.disabled = !ctx.macros.list().length;
        };
        const noMacros = h('p', {class: 'hint'}, 'The macro library is empty: record one under Macros first.');
        const oneMacro = ctx.device.traits.oneMacro
            ? h('p', {class: 'hint'}, 'The device holds one macro: every key given a macro plays the one assigned last.')
            : null;

        const panes = {
            function: h('div', {class: 'assign-pane'}, h('label', {for: functionSelect.id}, 'Function'), functionSelect),
            keys: h('div', {class: 'assign-pane'},
                h('span', {class: 'assign-modifiers', role: 'group', 'aria-label': 'Held with'},
                    modifierBoxes.map(({box, label}) => h('span', {class: 'check'}, box, label))),
                h('label', {for: keySelect.id}, 'Key'), keySelect),
            macro: h('div', {class: 'assign-pane'}, noMacros, oneMacro,
                h('label', {for: macroSelect.id}, 'Macro'), macroSelect,
                h('label', {for: repeat.id}, 'Play'), h('span', {class: 'control'}, repeat, h('span', {class: 'unit'}, 'times')),
                // A key matrix keeps no pause between the plays.
                matrix ? null : [h('label', {for: pause.id}, 'Pause between plays'),
                    h('span', {class: 'control'}, pause, h('span', {class: 'unit'}, 'ms'))]),
            off: h('div', {class: 'assign-pane'}, h('p', {class: 'hint'}, 'The button does nothing until it gets a function again.')),
        };
        for (const kind of Object.keys(panes)) {
            if (!kinds.some(([k]) => k === kind))
                delete panes[kind];
        }
        const showKind = (wanted) => {
            // A function the device cannot be given starts the editor at the first it can.
            const kind = panes[wanted] ? wanted : kinds[0][0];
            for (const [k, pane] of Object.entries(panes))
                pane.hidden = k !== kind;
            for (const r of kindRadios)
                r.radio.checked = r.kind === kind;
        };

        const state = changeState('assign');
        // Taking the left click from a mouse's primary button leaves the mouse
        // unable to click until a button gets it back: that change waits for
        // the user to say so.
        const primary = ctx.pristine.primaryButton();
        const leftClick = primary ? factory.get(primary).assignment : null;
        const clicks = (a) => !!a && a.type.toUpperCase() === leftClick.type.toUpperCase() && a.task === leftClick.task;
        const askFirst = h('span', {class: 'confirm', id: 'assign-confirm', role: 'alertdialog', hidden: true});
        const stopAsking = () => {
            askFirst.hidden = true;
            askFirst.replaceChildren();
        };
        const apply = h('button', {type: 'button', id: 'assign-apply', class: 'primary'}, 'Assign');
        const restore = h('button', {type: 'button', id: 'assign-default'}, 'Factory function');
        const editor = h('div', {class: 'assign-editor'}, heading, now,
            h('fieldset', {class: 'assign-kinds'}, h('legend', {}, 'Give it'),
                kindRadios.map(({radio, label}) => h('span', {class: 'check'}, radio, label))),
            Object.values(panes),
            h('div', {class: 'actions'}, apply, restore, state.element, askFirst));

        const send = (label, build, name = selected) => {
            const change = ctx.apply(state, `${buttonTitle(name)}: ${label}`, build);
            if (change) {
                changes.set(name, change);
                change.watch((c) => { pickers.get(name).dataset.state = c.state; });
            }
            showPicker(name);
            showNow();
            showStale();
        };
        // Sends a button the macro it plays as the library has it now, played
        // as before.
        const resend = (name) => {
            const found = changedMacro(name);
            if (!found)
                return;
            const a = current(name).assignment;
            send(`macro “${found.macro.name}” as it is now`, () => ctx.doc.assign(name, {kind: 'macro', macro: found.macro,
                slot: found.slot, repeat: a.repeat, delay: a.delay || 0}, ctx.keyTable, {form}), name);
        };
        const staleBar = h('div', {class: 'actions assign-stale', id: 'assign-stale', role: 'status', hidden: true});
        const showStale = () => {
            const names = ctx.doc.buttons().map((b) => b.name).filter((n) => changedMacro(n));
            staleBar.hidden = !names.length;
            staleBar.replaceChildren(h('span', {}, `${names.length === 1 ? `${buttonTitle(names[0])} plays a macro`
                : `${names.length} buttons play macros`} changed since ${names.length === 1 ? 'it was' : 'they were'} sent: `
                + 'the device plays the old events until it gets the new ones.'),
            h('button', {type: 'button', id: 'assign-resend-all', onclick: () => names.forEach(resend)},
                names.length === 1 ? 'Send it as it is now' : 'Send them as they are now'));
        };
        const assignNow = () => {
            const kind = kindRadios.find((r) => r.radio.checked).kind;
            if (kind === 'function') {
                send(functionLabel(functionSelect.value), () => ctx.doc.assign(selected,
                    {kind: 'function', task: functionSelect.value}, ctx.keyTable));
            } else if (kind === 'keys') {
                const modifiers = modifierBoxes.filter((m) => m.box.checked).map((m) => m.m);
                send([...modifiers.map(modifierLabel), keyLabel(keySelect.value)].join(' + '), () => ctx.doc.assign(selected,
                    {kind: 'keys', modifiers, key: keySelect.value}, ctx.keyTable, {form}));
            } else if (kind === 'macro') {
                const slot = Number(macroSelect.value);
                const macro = ctx.macros.get(slot);
                if (!macro) {
                    state.error('Choose a macro of the library first');
                    return;
                }
                const assignment = {kind: 'macro', macro, slot, repeat: Number(repeat.value), delay: Number(pause.value)};
                // The key plays the macro by its number: the memory must hold the
                // library as it is now.
                if (matrix) {
                    try {
                        ctx.doc.clone().assign(selected, assignment, ctx.keyTable, {form});
                    } catch (e) {
                        if (!(e instanceof DocumentError))
                            throw e;
                        state.error(e.message);
                        return;
                    }
                    if (!ctx.writeMacros(state))
                        return;
                }
                send(`macro “${macro.name}”`, () => ctx.doc.assign(selected, assignment, ctx.keyTable, {form}));
            } else {
                send('off', () => ctx.doc.switchOff(selected));
            }
        };
        apply.addEventListener('click', () => {
            const kind = kindRadios.find((r) => r.radio.checked).kind;
            const losesClick = selected === primary && clicks(current(selected).assignment)
                && !(kind === 'function' && functionSelect.value === leftClick.task);
            if (!losesClick) {
                assignNow();
                return;
            }
            const [yes, no] = answers(stopAsking, {label: kind === 'off' ? 'Switch it off' : 'Change it',
                id: 'assign-confirm-yes', onGo: assignNow}, {id: 'assign-confirm-no', onCancel: () => apply.focus()});
            askFirst.replaceChildren(`${buttonTitle(selected)} is the mouse's left click: without it the mouse cannot click `
                + 'until a button gets the left click back.', yes, no);
            askFirst.hidden = false;
            yes.focus();
        });
        restore.addEventListener('click', () => {
            const f = factory.get(selected).assignment;
            send(`factory function ${factoryLabel(selected)}`, () => ctx.doc.assign(selected, {kind: 'same', ...f}, ctx.keyTable));
        });

        const showNow = () => {
            now.textContent = `Now: ${assignmentLabel(current(selected).assignment, macroName, ctx.keyTable)}; factory: ${factoryLabel(selected)}`;
            if (changedMacro(selected)) {
                const name = selected;
                now.append(h('span', {class: 'pick-stale'}, ' The macro changed since it was sent. '),
                    h('button', {type: 'button', id: 'assign-resend', onclick: () => resend(name)}, 'Send it as it is now'));
            }
        };
        // The editor starts from what the button has.
        function select(name) {
            selected = name;
            stopAsking();
            showProfile();
            for (const n of pickers.keys())
                showPicker(n);
            heading.textContent = buttonTitle(name);
            showNow();
            const a = current(name).assignment;
            const type = a ? a.type.toUpperCase() : '';
            if (!a) {
                showKind('off');
            } else if (type === 'KEYBOARD' || type === 'HOTKEY') {
                const {modifiers, key} = readCombination(a.task, ctx.keyTable);
                for (const m of modifierBoxes)
                    m.box.checked = modifiers.includes(m.m);
                keySelect.value = key;
                showKind('keys');
            } else if (type === 'MACRO') {
                const found = played(a);
                if (found)
                    macroSelect.value = String(found.slot);
                repeat.value = String(a.repeat);
                pause.value = String(a.delay || 0);
                showKind('macro');
            } else {
                functionSelect.value = a.task;
                showKind('function');
            }
            const change = changes.get(name);
            if (change)
                state.show(change);
            else
                state.clear();
        }

        element.classList.add(keyboard ? 'keyboard' : 'mouse');
        element.append(h('div', {class: 'picker-column'}, staleBar, profileBar, picker), editor);
        fillMacros();
        const stopMacros = ctx.macros.onChange(() => {
            fillMacros();
            for (const n of pickers.keys())
                showPicker(n);
            showNow();
            showStale();
        });
        select(selected);
        showStale();
        return {element, refresh: () => { select(selected); showStale(); }, dispose: stopMacros};
    },
};

// Small DOM helpers the panels share: elements, labelled fields, the state
// of a change next to its control, and the notice area for failures.
import {DONE, NO_ANSWER, NOT_SENT, PENDING, SENT} from './changes.js';
import {WAITING} from './file_dialogs.js';

// h('div', {class: 'x', onclick: fn}, child, 'text', ...)
export function h(tag, attributes = {}, ...children) {
    const element = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) {
        if (value === undefined || value === null || value === false)
            continue;
        if (name.startsWith('on') && typeof value === 'function')
            element.addEventListener(name.slice(2), value);
        else if (name === 'class')
            element.className = value;
        else if (name === 'dataset')
            Object.assign(element.dataset, value);
        else if (name in element && typeof value !== 'string')
            element[name] = value;
        else
            element.setAttribute(name, value === true ? '' : value);
    }
    for (const child of children.flat()) {
        if (child !== null && child !== undefined && child !== false)
            element.append(child instanceof Node ? child : String(child));
    }
    return element;
}

// The two answers to a question asked in place before a step the user must
// mean: the button that takes the step and Cancel, [go, cancel]. Either
// first calls dismiss(), which takes the question away; then go runs the
// step, or cancel gives the focus back.
export function answers(dismiss, {label, id, className = 'danger', onGo}, {id: cancelId, onCancel}) {
    return [h('button', {type: 'button', id, class: className, onclick: () => {
        dismiss();
        onGo();
    }}, label),
    h('button', {type: 'button', id: cancelId, onclick: () => {
        dismiss();
        onCancel();
    }}, 'Cancel')];
}

let nextId = 1;
export function uniqueId(prefix) {
    return `${prefix}-${nextId++}`;
}

// A label, its control, an optional unit and the change state of the
// control, in one row.
export function field(labelText, control, {unit, hint} = {}) {
    if (!control.id)
        control.id = uniqueId('control');
    const state = changeState(control.id);
    const row = h('div', {class: 'field'},
        h('label', {for: control.id}, labelText),
        h('span', {class: 'control'}, control, unit ? h('span', {class: 'unit'}, unit) : null),
        state.element);
    if (hint) {
        const hintId = uniqueId('hint');
        control.setAttribute('aria-describedby', hintId);
        row.append(h('span', {class: 'hint', id: hintId}, hint));
    }
    row.state = state;
    return row;
}

const STATE_TEXT = {
    [PENDING]: 'Sending…',
    [DONE]: 'Confirmed',
    [NO_ANSWER]: 'No answer from the device',
    [NOT_SENT]: 'Not sent: the program cannot be reached',
    [SENT]: 'Sent (the device does not answer)',
};

// The state of the latest change of one control: shows a change until a
// newer one replaces it, or an error that kept a change from being sent.
export function changeState(forId) {
    const element = h('span', {class: 'change-state', id: forId ? `${forId}-state` : undefined, role: 'status',
        'aria-live': 'polite'});
    let stop = null;
    return {
        element,
        show(change) {
            if (stop)
                stop();
            stop = change.watch((c) => {
                element.dataset.state = c.state;
                element.textContent = STATE_TEXT[c.state] || c.state;
            });
        },
        error(message) {
            if (stop)
                stop();
            stop = null;
            element.dataset.state = 'refused';
            element.textContent = message;
        },
        clear() {
            if (stop)
                stop();
            stop = null;
            delete element.dataset.state;
            element.textContent = '';
        },
    };
}

// The state of a file-dialog command (file_dialogs.js) next to its buttons:
// waiting for the dialog, with a way to stop waiting, then what came of it.
export function dialogStatus(id, command) {
    const text = h('span', {class: 'change-state', id, role: 'status', 'aria-live': 'polite'});
    const stop = h('button', {type: 'button', class: 'quiet', id: `${id}-stop`, hidden: true,
        onclick: () => command.stop()}, 'Stop waiting');
    const say = (state, message) => {
        text.dataset.state = state;
        text.textContent = message;
    };
    command.watch((state) => {
        stop.hidden = state !== WAITING;
        if (state === WAITING)
            say(PENDING, 'Waiting for the file dialog…');
        else if (text.dataset.state === PENDING)
            say('', '');
    });
    // working(): what came of it is still under way.
    return {element: h('span', {class: 'dialog-status'}, text, stop), working: (message) => say(PENDING, message),
        done: (message) => say(DONE, message), failed: (message) => say('refused', message)};
}

// The notice area: failures and news the user must see, newest first.
export function notices(container) {
    const list = h('ul', {class: 'notice-list', role: 'log', 'aria-live': 'assertive'});
    container.append(list);
    const add = (kind, text) => {
        const item = h('li', {class: `notice ${kind}`}, h('span', {}, text),
            h('button', {type: 'button', class: 'quiet', 'aria-label': 'Dismiss', onclick: () => item.remove()}, '×'));
        list.prepend(item);
        while (list.children.length > 4)
            list.lastChild.remove();
        if (kind !== 'error')
            setTimeout(() => item.remove(), 8000);
    };
    return {
        error: (text) => add('error', text),
        info: (text) => add('info', text),
    };
}

// Tabs over panels: arrow keys move between the tabs, Tab goes into the panel.
export function tabs(items, onSelect) {
    const list = h('div', {class: 'tabs', role: 'tablist'});
    const buttons = items.map((item, i) => h('button', {
        type: 'button', role: 'tab', id: `tab-${item.id}`, 'aria-controls': `section-${item.id}`,
        dataset: {section: item.id}, tabindex: i === 0 ? '0' : '-1', 'aria-selected': i === 0 ? 'true' : 'false',
        onclick: () => select(i),
        onkeydown: (e) => {
            const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
            if (step) {
                e.preventDefault();
                select((i + step + items.length) % items.length, true);
            }
        },
    }, item.title));
    list.append(...buttons);
    function select(i, focus = false) {
        buttons.forEach((b, j) => {
            b.setAttribute('aria-selected', i === j ? 'true' : 'false');
            b.tabIndex = i === j ? 0 : -1;
        });
        if (focus)
            buttons[i].focus();
        onSelect(items[i]);
    }
    return {element: list, select};
}

// The key tables the page reads through "GetLocalConf": a device family's
// key-function table (root Driver: the functions, keys and macro slots the
// engine looks names up in) and the key-code list "Define" (root keyboard:
// the virtual-key codes that tell which key a recorded key event was).
import {parseXml} from './xml.js';

function items(code) {
    return code.split(',').filter((item) => item !== '');
}

// Functions that work a mouse's own sensor: its resolution, precise aim,
// axis locks, report rate and lift-off distance. A keyboard has no sensor,
// so its keys are not offered them; clicks, scrolling, media keys and the
// device's own functions suit both kinds.
const SENSOR_FUNCTIONS = new Set(['精准定位', '锁定X轴', '锁定Y轴', 'DPI循环', 'DPI+', 'DPI-', '报告率+', '报告率-',
    'LiftUp', 'LiftDown']);

export class KeyTable {
    // functionCode: the column the engine reads a function's code from. The
    // "Code" column holds four-item functions; a "vkCode" column holds a
    // media key's four items or a mouse button's one hexadecimal entry.
    constructor(root, functionCode = 'Code') {
        if (root.name !== 'Driver')
            throw new Error(`not a key-function table: <${root.name}>`);
        this.version = root.get('Version');
        this.rows = root.elements('key');
        this.functionCode = functionCode;
        this.keyTasks = new Set(this.rows.filter((r) => r.has('ScanCode')).map((r) => r.get('Task')));
        // The engine finds a name's code in the first row of that task, key
        // or not; a key's own code is that of its key row.
        this.firstCodes = new Map();
        this.keyCodes = new Map();
        for (const row of this.rows) {
            const task = row.get('Task');
            if (!this.firstCodes.has(task))
                this.firstCodes.set(task, row.get('Code'));
            if (row.has('ScanCode') && !this.keyCodes.has(task))
                this.keyCodes.set(task, row.get('Code'));
        }
    }

    static parse(text, functionCode = 'Code') {
        return new KeyTable(parseXml(text), functionCode);
    }

    // The functions a button can take: rows whose code is a whole function
    // (no placeholders), each task once, in table order. group is "mouse",
    // "media" or "device" by the function's first byte. kind: the device's
    // ("mouse" or "keyboard", as its template says); a keyboard's keys are
    // not given a mouse sensor's functions.
    functions(kind = 'mouse') {
        const seen = new Set();
        const out = [];
        const vk = this.functionCode === 'vkCode';
        for (const row of this.rows) {
            const task = row.get('Task');
            const code = row.get(this.functionCode);
            const count = items(code).length;
            if (row.has('ScanCode') || row.has('Index') || code.includes('{') || !(count === 4 || (vk && count === 1)))
                continue;
            if (seen.has(task) || (kind === 'keyboard' && SENSOR_FUNCTIONS.has(task)))
                continue;
            seen.add(task);
            const first = count === 1 ? 1 : parseInt(items(code)[0], 16);
            out.push({task, group: first === 1 ? 'mouse' : first === 3 ? 'media' : 'device'});
        }
        return out;
    }

    // The function type word the engine expects for a function's task.
    functionType(task) {
        const found = this.functions().find((f) => f.task === task);
        return found && found.group === 'media' ? 'MEDIA' : 'MOUSE';
    }

    // Keyboard keys in table order.
    keys() {
        return [...this.keyTasks];
    }

    hasKey(task) {
        return this.keyTasks.has(task);
    }

    // This table's name of a key another table names ("ENTER" is "Enter"
    // here, "PAGEUP" "Page Up"): the same name, else the one that differs
    // only in letter case and blanks; '' for a key the table lacks.
    keyFor(task) {
        if (this.keyTasks.has(task))
            return task;
        const plain = (name) => String(name).toUpperCase().replace(/\s+/g, '');
        if (!this.plainKeys)
            this.plainKeys = new Map([...this.keyTasks].reverse().map((k) => [plain(k), k]));
        return this.plainKeys.get(plain(task)) || '';
    }

    // The code the engine finds for a name ('' for none).
    code(task) {
        return this.firstCodes.get(task) || '';
    }

    // A key's own code ('' for no key).
    keyCode(task) {
        return this.keyCodes.get(task) || '';
    }
}

// The browser names some keys that share a virtual-key code apart; these are
// the codes of their own rows in the key-code list.
const CODE_VIRTUAL_KEYS = {
    ShiftLeft: 160, ShiftRight: 161, ControlLeft: 162, ControlRight: 163, AltLeft: 164, AltRight: 165,
    MetaLeft: 91, MetaRight: 92, OSLeft: 91, OSRight: 92, ContextMenu: 93,
};

// Letters, digits, function keys and the keypad's digits by their event
// code, for events that carry no key code.
function codeVirtualKey(code) {
    const m = /^(Key[A-Z]|Digit[0-9]|Numpad[0-9]|F[0-9]{1,2})$/.exec(String(code));
    if (!m)
        return 0;
    if (code.startsWith('Key'))
        return code.charCodeAt(3);
    if (code.startsWith('Digit'))
        return 48 + Number(code.slice(5));
    if (code.startsWith('Numpad'))
        return 96 + Number(code.slice(6));
    return 111 + Number(code.slice(1));
}

export class KeyCodeList {
    constructor(root) {
        if (root.name !== 'keyboard')
            throw new Error(`not a key-code list: <${root.name}>`);
        this.rows = root.elements('key').map((k) => ({task: k.get('task'), vk: k.get('vkCode')}));
    }

    static parse(text) {
        return new KeyCodeList(parseXml(text));
    }

    // The key's task name for a browser key event ({code, keyCode}); '' for a
    // key the list lacks. Enter and the keypad's Enter share a code, as do
    // the left and right modifiers: the event's code tells them apart.
    taskForEvent(event) {
        if (event.code === 'NumpadEnter')
            return this.rows.some((r) => r.task === 'Num ENTER') ? 'Num ENTER' : '';
        if (event.code === 'Enter')
            return this.rows.some((r) => r.task === 'ENTER') ? 'ENTER' : '';
        const vk = String(CODE_VIRTUAL_KEYS[event.code] || codeVirtualKey(event.code) || event.keyCode || '');
        const row = this.rows.find((r) => r.vk === vk);
        return row ? row.task : '';
    }
}

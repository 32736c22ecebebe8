// Words the page shows for the engine's names: functions of the key table
// by their task names, keys, groups and assignments. The names themselves
// stay what the engine reads; only what the user sees comes from here.
import {combinationNames} from './document.js';

const FUNCTIONS = {
    '单击左键()': 'Left click', '单击右键()': 'Right click', '单击中键()': 'Middle click',
    '单击后退键()': 'Back', '单击前进键()': 'Forward',
    '打开自定义()': 'Custom functions on', '关闭自定义()': 'Custom functions off', '打断执行()': 'Stop a running macro',
    '精准定位': 'Precision aim', '锁定X轴': 'Lock horizontal movement', '锁定Y轴': 'Lock vertical movement',
    'DPI循环': 'DPI level cycle', 'DPI+': 'DPI level up', 'DPI-': 'DPI level down',
    '向上滚动': 'Scroll up', '向下滚动': 'Scroll down', '向左滚动': 'Scroll left', '向右滚动': 'Scroll right',
    '报告率+': 'Report rate up', '报告率-': 'Report rate down',
    LiftUp: 'Lift-off distance up', LiftDown: 'Lift-off distance down', SwitchLight: 'Next lighting effect',
    ResetToDefaults: 'Reset the device to defaults',
    '网页搜索': 'Web search', '网页主页': 'Browser home', '网页后退': 'Browser back', '网页前进': 'Browser forward',
    '网页停止': 'Browser stop', '网页刷新': 'Browser refresh', '网页书签': 'Browser bookmarks',
    '亮度+': 'Screen brighter', '亮度-': 'Screen darker', '媒体播放器': 'Media player', '计算器': 'Calculator',
    '我的电脑': 'File manager', '电子邮件': 'E-mail', '主页': 'Home page', '播放/暂停': 'Play / pause',
    '停止': 'Stop', '上一曲目': 'Previous track', '下一曲目': 'Next track', '提高音量': 'Volume up',
    '降低音量': 'Volume down', '静音': 'Mute',
};

export const GROUPS = {mouse: 'Mouse', media: 'Media and web', device: 'Device'};

const KEYS = {
    LCTRL: 'Left Ctrl', LSHIFT: 'Left Shift', LALT: 'Left Alt', LWIN: 'Left Win', RCTRL: 'Right Ctrl',
    RSHIFT: 'Right Shift', RALT: 'Right Alt', RWIN: 'Right Win', APPKEY: 'Menu', ESC: 'Esc', BACKSPACE: 'Backspace',
    ENTER: 'Enter', TAB: 'Tab', CAPSLOCK: 'Caps Lock', SPACE: 'Space', PRINTSCREEN: 'Print Screen',
    SCROLLLOCK: 'Scroll Lock', PAUSE: 'Pause', INSERT: 'Insert', HOME: 'Home', PAGEUP: 'Page Up', DELETE: 'Delete',
    END: 'End', PAGEDOWN: 'Page Down', UP: 'Up', DOWN: 'Down', LEFT: 'Left', RIGHT: 'Right', CTRL: 'Ctrl',
    SHIFT: 'Shift', ALT: 'Alt', WIN: 'Win', MUTE: 'Mute', CALC: 'Calculator', 'VOICE +': 'Volume up',
    'VOICE -': 'Volume down', '+': '=', CapsLock: 'Caps Lock', APPkey: 'Menu',
};
const MODIFIER_WORDS = {LCTRL: 'Ctrl', LSHIFT: 'Shift', LALT: 'Alt', LWIN: 'Win'};

// Short names for key caps of a drawn keyboard.
const CAPS = {
    ESC: 'Esc', BACKSPACE: 'Bksp', PRINTSCREEN: 'PrtSc', SCROLLLOCK: 'ScrLk', PAUSE: 'Pause', INSERT: 'Ins',
    HOME: 'Home', PAGEUP: 'PgUp', PAGEDOWN: 'PgDn', DELETE: 'Del', END: 'End', CAPSLOCK: 'Caps', LSHIFT: 'Shift',
    RSHIFT: 'Shift', LCTRL: 'Ctrl', RCTRL: 'Ctrl', LALT: 'Alt', RALT: 'Alt', LWIN: 'Win', RWIN: 'Win', APPKEY: 'Menu',
    CTRL: 'Ctrl', SHIFT: 'Shift', ALT: 'Alt', WIN: 'Win',
    SPACE: 'Space', ENTER: 'Enter', TAB: 'Tab', UP: '↑', DOWN: '↓', LEFT: '←', RIGHT: '→', FN: 'Fn',
    'Num LOCK': 'Num', 'Num ENTER': 'Ent', '+': '=',
    // The spellings of the tables D3.0 and D4.0.
    Backspace: 'Bksp', 'Print Screen': 'PrtSc', 'Scroll Lock': 'ScrLk', Insert: 'Ins', 'Page Up': 'PgUp',
    'Page Down': 'PgDn', Delete: 'Del', CapsLock: 'Caps', APPkey: 'Menu', Up: '↑', Down: '↓', Left: '←',
    Right: '→', 'Num Lock': 'Num', 'Num Enter': 'Ent',
};

export function keyCap(task) {
    return CAPS[task] || (task.startsWith('Num ') ? task.slice(4) : task);
}

export function functionLabel(task) {
    return FUNCTIONS[task] || task;
}

export function keyLabel(task) {
    return KEYS[task] || task;
}

export function modifierLabel(task) {
    return MODIFIER_WORDS[task] || keyLabel(task);
}

// Whether a document's buttons are the keys of a keyboard, each placed on it.
export function buttonsAreKeys(doc) {
    return doc.kind === 'keyboard' && doc.buttons().every((b) => b.row !== null);
}

// A button ({name, label} of a document's buttons) as the page names it: a
// key by its key's name in quotes (Key “4”; "Key 4" reads as the fourth
// key), a mouse's button by its number from 1.
export function buttonTitle(button, isKey) {
    return isKey ? `Key “${keyLabel(button.label)}”` : `Button ${Number(button.name.replace('Button', '')) + 1}`;
}

const MACRO_EVENTS = {keyDown: 'Press', keyUp: 'Release', mouseDown: 'Press', mouseUp: 'Release'};
const MOUSE_BUTTONS = {left: 'left mouse button', right: 'right mouse button'};

// One macro event in words.
export function macroEventLabel(event) {
    if (event.type === 'delay')
        return `Wait ${event.ms} ms`;
    if (event.type === 'mouseDown' || event.type === 'mouseUp')
        return `${MACRO_EVENTS[event.type]} ${MOUSE_BUTTONS[event.button] || event.button}`;
    return `${MACRO_EVENTS[event.type] || event.type} ${keyLabel(event.key)}`;
}

// A button's assignment ({type, task, ...} as the document gives it) in
// words; macroName(assignment) names a macro of the page's library or gives
// ''; a key combination's names are read as the engine reads them in
// keyTable.
export function assignmentLabel(assignment, macroName, keyTable) {
    if (!assignment)
        return 'Off';
    const type = String(assignment.type).toUpperCase();
    if (type === 'KEYBOARD' || type === 'HOTKEY') {
        return combinationNames(assignment.task, keyTable).map((name, i, all) => (i < all.length - 1
            ? modifierLabel(name) : keyLabel(name))).join(' + ');
    }
    if (type === 'MACRO') {
        const name = macroName(assignment);
        const times = assignment.repeat || 1;
        return `Macro${name ? ` “${name}”` : ''}${times > 1 ? ` × ${times}` : ''}`;
    }
    return functionLabel(assignment.task);
}

// The keyboard as the sections draw it: where each key of a full-size
// keyboard sits and how large it is, by the key names the templates and key
// tables use. Sizes are in key units (the width of a letter key). The
// templates give each key only a row and a running column, which puts the
// keypad under the wrong keys; the drawing takes its places from here and
// the template only says which keys there are.
import {h} from './ui.js';

// Each row: its top edge, then its keys from the left: a name (one unit), a
// [name, width, height] or a number (a gap of that many units).
const ROWS = [
    [0, ['ESC', 1, 'F1', 'F2', 'F3', 'F4', 0.5, 'F5', 'F6', 'F7', 'F8', 0.5, 'F9', 'F10', 'F11', 'F12', 0.25,
        'PRINTSCREEN', 'SCROLLLOCK', 'PAUSE']],
    [1.5, ['`', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '+', ['BACKSPACE', 2], 0.25,
        'INSERT', 'HOME', 'PAGEUP', 0.25, 'Num LOCK', 'Num /', 'Num *', 'Num -']],
    [2.5, [['TAB', 1.5], 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', ['\\', 1.5], 0.25,
        'DELETE', 'END', 'PAGEDOWN', 0.25, 'Num 7', 'Num 8', 'Num 9', ['Num +', 1, 2]]],
    [3.5, [['CAPSLOCK', 1.75], 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '\'', ['ENTER', 2.25], 3.5,
        'Num 4', 'Num 5', 'Num 6']],
    [4.5, [['LSHIFT', 2.25], 'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/', ['RSHIFT', 2.75], 1.25, 'UP', 1.25,
        'Num 1', 'Num 2', 'Num 3', ['Num ENTER', 1, 2]]],
    [5.5, [['LCTRL', 1.25], ['LWIN', 1.25], ['LALT', 1.25], ['SPACE', 6.25], ['RALT', 1.25], ['RWIN', 1.25],
        ['APPKEY', 1.25], ['RCTRL', 1.25], 0.25, 'LEFT', 'DOWN', 'RIGHT', 0.25, ['Num 0', 2], 'Num .']],
];

// The tables spell some keys apart ("PAGEUP" and "Page Up", "ESC" and
// "Esc"); the equals key is "+" in some and "=" in another.
const plain = (name) => String(name).toUpperCase().replace(/\s+/g, '');
const SAME_KEYS = {'=': '+'};

const GEOMETRY = new Map();
for (const [y, keys] of ROWS) {
    let x = 0;
    for (const entry of keys) {
        if (typeof entry === 'number') {
            x += entry;
            continue;
        }
        const [name, w = 1, height = 1] = Array.isArray(entry) ? entry : [entry];
        GEOMETRY.set(plain(name), {x, y, w, h: height});
        x += w;
    }
}

// The place of a key by its name, or null for a key the drawing does not know.
export function keyPlace(name) {
    const key = plain(name);
    const place = GEOMETRY.get(SAME_KEYS[key] || key);
    return place ? {...place} : null;
}

// Places the keys of a template ([{row, col, ...}], keyName(item) giving the
// key's name) on the keyboard: {width, height, keys: [{item, x, y, w, h}]}
// in units, keys in the order given. A key the drawing does not know goes
// to the right end of its template row.
export function keyboardLayout(items, keyName) {
    const keys = items.map((item) => ({item, ...(keyPlace(keyName(item)) || {x: null, y: null, w: 1, h: 1})}));
    const rowTops = new Map();
    for (const key of keys) {
        if (key.x !== null && !rowTops.has(key.item.row))
            rowTops.set(key.item.row, key.y);
    }
    const rightEnd = (y) => keys.filter((k) => k.x !== null && k.y === y).reduce((end, k) => Math.max(end, k.x + k.w), 0);
    const unknown = keys.filter((k) => k.x === null).sort((a, b) => a.item.row - b.item.row || a.item.col - b.item.col);
    for (const key of unknown) {
        const row = key.item.row;
        key.y = rowTops.has(row) ? rowTops.get(row) : (row > 0 ? row + 0.5 : 0);
        const end = rightEnd(key.y);
        key.x = end ? end + 0.25 : 0;
    }
    return {width: Math.max(0, ...keys.map((k) => k.x + k.w)), height: Math.max(0, ...keys.map((k) => k.y + k.h)),
        keys};
}

// The drawing of a layout: one element holding makeKey(key) for each key,
// each sized and placed by its share of the keyboard, so that the whole
// keeps the keyboard's proportions at any width.
export function keyboardDrawing(layout, makeKey, attributes = {}) {
    const board = h('div', {...attributes, class: `key-layout ${attributes.class || ''}`.trim()});
    board.style.setProperty('--board-height', String(layout.height / layout.width));
    for (const key of layout.keys) {
        const element = makeKey(key);
        element.classList.add('board-key');
        element.style.setProperty('--key-x', `${key.x / layout.width * 100}%`);
        element.style.setProperty('--key-y', `${key.y / layout.height * 100}%`);
        element.style.setProperty('--key-w', `${key.w / layout.width * 100}%`);
        element.style.setProperty('--key-h', `${key.h / layout.height * 100}%`);
        board.append(element);
    }
    return h('div', {class: 'keyboard-drawing'}, board);
}

// Black or white, whichever reads better on a fill of that colour
// ("rrggbb", "#rrggbb"): the one of higher contrast by the colour's
// relative luminance.
export function textColourOn(colour) {
    const hex = String(colour).replace(/^#/, '');
    if (!/^[0-9a-fA-F]{6}$/.test(hex))
        return '#ffffff';
    const channel = (i) => {
        const c = parseInt(hex.slice(i, i + 2), 16) / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    const luminance = 0.2126 * channel(0) + 0.7152 * channel(2) + 0.0722 * channel(4);
    return (luminance + 0.05) / 0.05 > 1.05 / (luminance + 0.05) ? '#000000' : '#ffffff';
}

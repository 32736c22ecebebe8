// The configuration document. A device template read with "GetLocalConf"
// becomes the page's working copy of one device's settings; each change the
// user makes is written into that copy and sent as a request in which only
// the changed elements carry an `action`. Answers from the engine
// ("OnNotifySaveXml") are read back here too. This is the one module that
// knows where a template keeps what; the sections ask it and never look at
// elements themselves.
import {parseXml, serializeXml, XmlElement} from './xml.js';

export class DocumentError extends Error {}

// The light keys the engine writes for a marked "Default" mode, per zone,
// with the page's scales. The templates give a value and a factory default
// but no range; speed and brightness go to the device digit for digit, so
// their scales stay within one digit.
const LIGHT_KEYS = {
    light: ['LightMode', 'LightRGB', 'LightBrightness', 'LightSpeed', 'LightDirection'],
    lightLeft: ['LightMode', 'LightRGB', 'LightBrightness', 'LightSpeed'],
};
export const LIGHT_SCALES = {
    LightMode: {min: 0, max: 9},
    LightBrightness: {min: 0, max: 4},
    LightSpeed: {min: 0, max: 4},
    LightDirection: {min: 0, max: 1},
};
// The light values the engine reads back for a "get" of the light mode.
const LIGHT_READ_BACK = ['LightMode', 'LightBrightness', 'LightSpeed', 'LightDirection'];

// The highest effect number of the lighting list: the devices' own effects
// (the keyboard's go up to 19).
export const SYNC_MAX_EFFECT = 19;

// Report rates the engine has a code for and reads back.
export const REPORT_RATES = [125, 250, 500, 1000];
// Resolutions go to the device in steps of 50 counts per inch.
export const DPI_STEP = 50;
export const DPI_MIN = 100;
export const DPI_MAX = 16000;

// The modifiers a key combination can hold, in the order the engine wants
// them (before the one key), as key-table names.
export const MODIFIERS = ['LCTRL', 'LSHIFT', 'LALT', 'LWIN'];
// Buttons and keys are the device properties up to this number.
const LAST_BUTTON_PROPERTY = 150;

// A macro holds at most this many events: the engine writes at most 255
// event bytes with a key, three per event.
export const MACRO_MAX_EVENTS = 85;
export const MACRO_MAX_DELAY_MS = 65535;
export const MACRO_MAX_REPEAT = 255;
const MACRO_EVENT_NAMES = {keyDown: '键盘按下', keyUp: '键盘弹起', mouseDown: '鼠标按下', mouseUp: '鼠标弹起'};
const MOUSE_BUTTON_TASKS = {left: '左键', right: '右键'};
// The function of a mouse's primary button.
const LEFT_CLICK = '单击左键()';
// Macros are played a number of times.
const MACRO_PLAY_TYPE = '1';

// The words the engine reads as the left modifiers.
const MODIFIER_WORDS = {Ctrl: 'LCTRL', Alt: 'LALT', Shift: 'LSHIFT', Win: 'LWIN'};

// The key-table name the engine finds for one name of a combination: a
// modifier word is its left modifier, else the name upper-cased when the
// table has that, else the name as written ("Num 7").
function engineKeyName(name, keyTable) {
    if (MODIFIER_WORDS[name])
        return MODIFIER_WORDS[name];
    const upper = name.toUpperCase();
    return keyTable.code(upper) ? upper : name;
}

// The key-table names of a key combination's task, in order, as the engine
// reads them: split at "+", and a task ending in "+" ends in a name with a
// "+" of its own ("Num +") when the table has one, else in the "+" key.
export function combinationNames(task, keyTable) {
    const text = String(task);
    const names = text.split('+').filter((name) => name !== '');
    if (text.endsWith('+')) {
        const last = names.length ? `${names[names.length - 1]}+` : '';
        if (last && keyTable.code(engineKeyName(last, keyTable)))
            names[names.length - 1] = last;
        else
            names.push('+');
    }
    return names.map((name) => engineKeyName(name, keyTable));
}

// {modifiers, key} of a key combination's task, as key-table names.
export function readCombination(task, keyTable) {
    const names = combinationNames(task, keyTable);
    return {modifiers: MODIFIERS.filter((m) => names.slice(0, -1).includes(m)), key: names[names.length - 1] || ''};
}

// The keys a button can be given as a key or combination: those the engine
// reads back as the same key, in table order.
export function combinableKeys(keyTable) {
    return keyTable.keys().filter((key) => {
        const names = combinationNames(key, keyTable);
        return names.length === 1 && keyTable.code(names[0]) === keyTable.keyCode(key);
    });
}

function colourText(value) {
    const hex = String(value).replace(/^#/, '').toLowerCase();
    if (!/^[0-9a-f]{6}$/.test(hex))
        throw new DocumentError(`not a colour: ${value}`);
    return hex;
}

function integerIn(value, min, max, what) {
    const n = Number(value);
    if (!Number.isInteger(n) || n < min || n > max)
        throw new DocumentError(`${what} must be a whole number from ${min} to ${max}, not ${value}`);
    return n;
}

function isNumberText(text) {
    return /^[0-9]+$/.test(text);
}

// The template's macro form of a macro in the page's JSON form
// ({name, events: [{type, key | button | ms}]}): the event text the engine
// reads, without the play settings. Throws DocumentError for a macro the
// device cannot take: one with a key its keyTable lacks (null: any key of
// any table, for comparing with what a device was sent).
export function macroEventText(macro, keyTable) {
    const events = (macro && Array.isArray(macro.events)) ? macro.events : [];
    if (!events.length)
        throw new DocumentError('the macro has no events');
    if (events.length > MACRO_MAX_EVENTS)
        throw new DocumentError(`a macro holds at most ${MACRO_MAX_EVENTS} events, this one has ${events.length}`);
    return events.map((e, i) => {
        if (e.type === 'delay')
            return `延迟(${integerIn(e.ms, 0, MACRO_MAX_DELAY_MS, `the delay of event ${i + 1}`)})`;
        if (e.type === 'keyDown' || e.type === 'keyUp') {
            if ((keyTable !== null && !keyTable.hasKey(e.key)) || /[():]/.test(e.key))
                throw new DocumentError(`event ${i + 1}: the device has no key ${e.key}`);
            return `${MACRO_EVENT_NAMES[e.type]}(${e.key})`;
        }
        if (e.type === 'mouseDown' || e.type === 'mouseUp') {
            const task = MOUSE_BUTTON_TASKS[e.button];
            if (!task)
                throw new DocumentError(`event ${i + 1}: no mouse button ${e.button}`);
            return `${MACRO_EVENT_NAMES[e.type]}(${task})`;
        }
        throw new DocumentError(`event ${i + 1}: unknown event ${e.type}`);
    }).join('');
}

// Words for the settings a profile changes.
const ZONE_WORDS = {light: 'lighting', lightLeft: 'side lighting'};
const LIGHT_WORDS = {LightMode: 'effect', LightRGB: 'colour', LightBrightness: 'brightness', LightSpeed: 'speed',
    LightDirection: 'direction'};
// How a button plays a macro.
const PLAY_ATTRIBUTES = ['playtype', 'playcount', 'playdelay'];

// What a button is set to, as one text to compare.
function buttonSetting(key) {
    const f = key.elements()[0];
    return JSON.stringify([f ? [f.get('type'), f.get('task')] : null, ...PLAY_ATTRIBUTES.map((a) => key.get(a) || '0')]);
}

// How a macro assignment plays its macro: {repeat, delay} from the play
// settings behind the events ("events:type|delay|repeat"), or, for a macro
// of a key matrix's macro memory, {macroNumber, repeat} ("name:count|..."
// with the macro's number in the function's index). {} for other functions.
function macroPlay(f) {
    if (f.get('type').toUpperCase() !== 'MACRO')
        return {};
    const play = f.get('task').split(':')[1] || '';
    const [first, second, third] = play.split('|').map((n) => parseInt(n, 10));
    if (f.has('index'))
        return {macroNumber: parseInt(f.get('index'), 10), repeat: first || 1};
    // The library slot it was given from, where the page noted it.
    const slot = isNumberText(f.get('slot')) ? {slot: Number(f.get('slot'))} : {};
    return {repeat: third || 1, delay: second || 0, ...slot};
}

export class ConfigDocument {
    constructor(root) {
        if (root.name !== 'configuration')
            throw new DocumentError(`not a configuration document: <${root.name}>`);
        this.root = root;
    }

    static parse(text) {
        let root;
        try {
            root = parseXml(text);
        } catch (e) {
            throw new DocumentError(`the document does not read as XML: ${e.message}`);
        }
        return new ConfigDocument(root);
    }

    clone() {
        return new ConfigDocument(this.root.clone());
    }

    toText() {
        return serializeXml(this.root);
    }

    // "mouse" or "keyboard" by the template's Ver, else "".
    get kind() {
        const ver = this.root.get('Ver');
        return ver.startsWith('M') ? 'mouse' : ver.startsWith('K') ? 'keyboard' : '';
    }

    get deviceKey() {
        const usbId = this.root.child('key', 'UsbId');
        return usbId ? usbId.get('value') : '';
    }

    // Requests name the device by the key its record is filed under.
    setDeviceKey(key) {
        let usbId = this.root.child('key', 'UsbId');
        if (!usbId) {
            usbId = new XmlElement('key', [['name', 'UsbId']]);
            this.root.children.unshift(usbId);
        }
        usbId.set('value', key);
    }

    // ---- requests

    // The working copy with the given elements (found in a copy by the
    // finder) marked with an action, as request text. Marks left by an
    // earlier request never reach a later one.
    request(mark) {
        const copy = this.root.clone();
        for (const e of [copy, ...copy.descendants()])
            e.remove('action');
        mark(copy);
        return serializeXml(copy);
    }

    // ---- lighting

    lightMode(root, zone) {
        const element = root.child(zone);
        return element ? element.child('mode', 'Default') : null;
    }

    // The lighting zones with the keys the engine writes:
    // [{zone, keys: {LightRGB: {value, default}, ...}}].
    lightZones() {
        const zones = [];
        for (const zone of Object.keys(LIGHT_KEYS)) {
            const mode = this.lightMode(this.root, zone);
            if (!mode)
                continue;
            const keys = {};
            for (const name of LIGHT_KEYS[zone]) {
                const key = mode.child('key', name);
                if (key)
                    keys[name] = {value: key.get('value'), default: key.get('default')};
            }
            if (Object.keys(keys).length)
                zones.push({zone, keys});
        }
        return zones;
    }

    // Sets one light key of a zone; the request marks the zone's "Default"
    // mode and that key. modes: the effect numbers the device takes, when
    // they are not LIGHT_SCALES.LightMode's.
    setLight(zone, name, value, {modes} = {}) {
        if (!LIGHT_KEYS[zone] || !LIGHT_KEYS[zone].includes(name))
            throw new DocumentError(`no light setting ${name} in ${zone}`);
        const key = this.lightMode(this.root, zone) && this.lightMode(this.root, zone).child('key', name);
        if (!key)
            throw new DocumentError(`the template has no ${name} in ${zone}`);
        const scale = name === 'LightMode' && modes ? modes : LIGHT_SCALES[name];
        const text = name === 'LightRGB' ? colourText(value) : String(integerIn(value, scale.min, scale.max, name));
        key.set('value', text);
        return this.request((copy) => {
            const mode = this.lightMode(copy, zone);
            mode.set('action', 'set');
            mode.child('key', name).set('action', 'set');
        });
    }

    // The read-back of the main zone's light values, or '' when the template
    // has nothing to read back.
    lightReadRequest() {
        const mode = this.lightMode(this.root, 'light');
        if (!mode || !LIGHT_READ_BACK.some((name) => mode.child('key', name)))
            return '';
        return this.request((copy) => this.lightMode(copy, 'light').set('action', 'get'));
    }

    // ---- DPI and report rate

    // {count, current, levels: [{level, x, y, sync}]} or null.
    dpi() {
        const dpi = this.root.child('dpi');
        if (!dpi)
            return null;
        const levels = [];
        const count = parseInt(dpi.get('count'), 10) || 0;
        for (let level = 0; level < count; ++level) {
            const key = dpi.child('key', `Dpi${level}`);
            if (!key)
                break;
            levels.push({level, x: parseInt(key.get('x'), 10) || 0, y: parseInt(key.get('y'), 10) || 0,
                sync: key.get('sync') === '1'});
        }
        if (!levels.length)
            return null;
        const current = parseInt(dpi.get('current'), 10) || 0;
        return {count: levels.length, current: Math.min(current, levels.length - 1), levels};
    }

    // Makes a level the active one with the given resolution: the engine
    // writes the active level, then that level's resolution, so a level's
    // value is set by making it the active level. y is ignored when sync.
    // The request marks the dpi element and the level: engines look for one
    // or the other (the wireless mouse's writes every level it is sent).
    // step: the resolutions the device tells apart.
    setDpiLevel(level, {x, y, sync}, {step} = {}) {
        const dpi = this.root.child('dpi');
        const key = dpi && dpi.child('key', `Dpi${level}`);
        if (!key)
            throw new DocumentError(`the template has no DPI level ${level}`);
        const grain = step || DPI_STEP;
        const check = (v, axis) => {
            const n = integerIn(v, DPI_MIN, DPI_MAX, `the ${axis} resolution`);
            if (n % grain)
                throw new DocumentError(`resolutions go in steps of ${grain}, not ${n}`);
            return n;
        };
        const nx = check(x, 'horizontal');
        const ny = sync ? nx : check(y, 'vertical');
        dpi.set('current', String(level));
        key.set('x', String(nx)).set('y', String(ny)).set('sync', sync ? '1' : '0');
        return this.request((copy) => {
            copy.child('dpi').set('action', 'set');
            copy.child('dpi').child('key', `Dpi${level}`).set('action', 'set');
        });
    }

    parameter(root, name) {
        const parameters = root.child('parameters');
        return parameters ? parameters.child('key', name) : null;
    }

    // The report rate in reports a second, or 0 when the template has none.
    reportRate() {
        const key = this.parameter(this.root, 'Reportrate');
        return key ? parseInt(key.get('value'), 10) || 0 : 0;
    }

    setReportRate(rate) {
        const key = this.parameter(this.root, 'Reportrate');
        if (!key)
            throw new DocumentError('the template has no report rate');
        if (!REPORT_RATES.includes(Number(rate)))
            throw new DocumentError(`no report rate ${rate}`);
        key.set('value', String(Number(rate)));
        return this.request((copy) => this.parameter(copy, 'Reportrate').set('action', 'set'));
    }

    // ---- buttons

    buttonElements(root) {
        return root.elements('key').filter((k) => /^Button[0-9]+$/.test(k.get('name'))
            && isNumberText(k.get('index')) && Number(k.get('index')) <= LAST_BUTTON_PROPERTY);
    }

    // [{name, label, row, col, assignment}] with the template's own name of
    // the button's factory function as label and, on keyboards, the key's
    // row and column. assignment: {type, task} of its function, or null
    // when it has none (switched off).
    buttons() {
        return this.buttonElements(this.root).map((k) => {
            const f = k.elements()[0];
            return {
                name: k.get('name'),
                label: k.get('value'),
                row: k.has('r') ? parseInt(k.get('r'), 10) : null,
                col: k.has('c') ? parseInt(k.get('c'), 10) : null,
                assignment: f ? {type: f.get('type'), task: f.get('task'), ...macroPlay(f)} : null,
            };
        });
    }

    // The button whose function is the left click (the first, when several
    // are): in a template, the mouse's primary button. null when none is.
    primaryButton() {
        const found = this.buttons().find((b) => b.assignment && b.assignment.type.toUpperCase() === 'MOUSE'
            && b.assignment.task === LEFT_CLICK);
        return found ? found.name : null;
    }

    button(root, name) {
        const key = this.buttonElements(root).find((k) => k.get('name') === name);
        if (!key)
            throw new DocumentError(`the template has no button ${name}`);
        return key;
    }

    // Gives a button a function. assignment is one of
    //   {kind: 'function', task}                      a function of the key table
    //   {kind: 'keys', modifiers: [...], key}         a key, with modifiers a combination
    //   {kind: 'macro', macro, repeat, delay, slot?}  a macro played repeat times
    //                                                 (slot: the library's, noted
    //                                                 beside it for the page)
    //   {kind: 'same', type, task}                    a function as a template writes it
    // keyTable is the device family's key-function table. form says how the
    // device's engine takes a function: 'record' (key records of the property
    // protocol) or 'matrix' (entries of a whole key matrix, the 0C45:8075
    // keyboard's: see matrixFunction).
    assign(name, assignment, keyTable, {form = 'record'} = {}) {
        const key = this.button(this.root, name);
        let type;
        let task;
        let extra = [];
        const play = {playtype: '0', playcount: '0', playdelay: '0'};
        if (form === 'matrix' && (assignment.kind === 'keys' || assignment.kind === 'macro')) {
            ({type, task, extra} = matrixFunction(assignment, keyTable));
            if (assignment.kind === 'macro') {
                play.playtype = MACRO_PLAY_TYPE;
                play.playcount = String(assignment.repeat);
            }
        } else if (assignment.kind === 'function') {
            if (!keyTable.functions(this.kind).some((f) => f.task === assignment.task))
                throw new DocumentError(`no function ${assignment.task}${this.kind === 'keyboard' ? ' for a keyboard key' : ''}`);
            type = keyTable.functionType(assignment.task);
            task = assignment.task;
        } else if (assignment.kind === 'keys') {
            const modifiers = MODIFIERS.filter((m) => (assignment.modifiers || []).includes(m));
            if (!combinableKeys(keyTable).includes(assignment.key))
                throw new DocumentError(`the key ${assignment.key} cannot be assigned`);
            type = 'KEYBOARD';
            task = [...modifiers, assignment.key].join('+');
        } else if (assignment.kind === 'macro') {
            const repeat = integerIn(assignment.repeat, 1, MACRO_MAX_REPEAT, 'the repeat count');
            const delay = integerIn(assignment.delay, 0, MACRO_MAX_DELAY_MS, 'the pause between repeats');
            type = 'Macro';
            task = `${macroEventText(assignment.macro, keyTable)}:${MACRO_PLAY_TYPE}|${delay}|${repeat}`;
            // The device plays the events it was sent; the slot lets the page
            // tell which macro of the library that was once it is edited.
            if (assignment.slot !== undefined && assignment.slot !== null)
                extra = [['slot', String(integerIn(assignment.slot, 1, 1000, 'the macro slot'))]];
            play.playtype = MACRO_PLAY_TYPE;
            play.playcount = String(repeat);
            play.playdelay = String(delay);
        } else if (assignment.kind === 'same') {
            type = assignment.type;
            task = assignment.task;
        } else {
            throw new DocumentError(`unknown assignment ${assignment.kind}`);
        }
        key.removeElements();
        key.append(new XmlElement('function', [['type', type], ['task', task], ...extra]));
        for (const [attribute, value] of Object.entries(play))
            key.set(attribute, value);
        return this.request((copy) => this.button(copy, name).set('action', 'set'));
    }

    // Switches a button off: the engine clears its function.
    switchOff(name) {
        this.button(this.root, name).removeElements();
        return this.request((copy) => this.button(copy, name).set('action', 'delete'));
    }

    // ---- per-key colours

    perKeyMode(root) {
        const light = root.child('light');
        return light ? light.child('mode', 'LightUp') : null;
    }

    // [{rc, name, rgb, row, col}]: the keys the template gives a colour of
    // their own, by their lighting position (rc), with the row and column of
    // the key of that position (null when no key has it).
    keyColours() {
        const mode = this.perKeyMode(this.root);
        if (!mode)
            return [];
        const places = new Map(this.buttonElements(this.root).filter((k) => isNumberText(k.get('rc')))
            .map((k) => [k.get('rc'), {row: parseInt(k.get('r'), 10), col: parseInt(k.get('c'), 10)}]));
        return mode.elements().filter((k) => isNumberText(k.get('rc'))).map((k) => {
            const place = places.get(k.get('rc'));
            return {rc: Number(k.get('rc')), name: k.get('name'), rgb: k.get('rgb'),
                row: place && !Number.isNaN(place.row) ? place.row : null,
                col: place && !Number.isNaN(place.col) ? place.col : null};
        });
    }

    // Gives the keys at these positions one colour. The request marks the
    // per-key mode and carries every key's colour: the engine sets the keys
    // a request lists and darkens the others. modeNumber: the number the
    // request gives the per-key mode, for a device that takes colour tables
    // only from a mode of its own (the VDR keyboards'); the main zone then
    // shows that mode.
    setKeyColours(positions, colour, {modeNumber = null} = {}) {
        const mode = this.perKeyMode(this.root);
        if (!mode)
            throw new DocumentError('the template has no colours of single keys');
        const rgb = colourText(colour);
        const keys = positions.map((rc) => {
            const key = mode.elements().find((k) => k.get('rc') === String(rc));
            if (!key)
                throw new DocumentError(`no key at lighting position ${rc}`);
            return key;
        });
        if (!keys.length)
            throw new DocumentError('choose the keys first');
        for (const key of keys)
            key.set('rgb', rgb);
        if (modeNumber !== null)
            this.root.child('light').set('value', String(modeNumber));
        return this.request((copy) => {
            const marked = this.perKeyMode(copy).set('action', 'set');
            if (modeNumber !== null)
                marked.set('index', String(modeNumber));
        });
    }

    // ---- lighting for several devices (the "sync" list)

    // [{version, name, model, sync, rgb}] of the list's devices; sync 0 leaves
    // a device as it is, 1 gives it one colour, above 1 is an effect.
    syncEntries() {
        const devices = this.root.child('devices');
        return devices ? devices.elements('device').map((d) => ({version: d.get('version'), name: d.get('name'),
            model: d.get('model'), sync: parseInt(d.get('sync'), 10) || 0, rgb: d.get('rgb')})) : [];
    }

    // Sets sync and colour of the entries of these versions (the device keys
    // the list names them by); the request is the whole list.
    setSync(settings) {
        const devices = this.root.child('devices');
        if (!devices)
            throw new DocumentError('the template is no lighting list');
        for (const {version, sync, rgb} of settings) {
            const entries = devices.elements('device').filter((d) => d.get('version').toUpperCase() === String(version).toUpperCase());
            if (!entries.length)
                throw new DocumentError(`the list has no device ${version}`);
            const n = integerIn(sync, 0, SYNC_MAX_EFFECT, 'the effect');
            const hex = colourText(rgb);
            for (const e of entries)
                e.set('sync', String(n)).set('rgb', hex);
        }
        return this.request(() => {});
    }

    // ---- a whole configuration

    // Takes the settings of another copy of this template (a profile's) into
    // the working copy: [{label, text}], one request for each setting that
    // differs, as the single changes send them (each light value, each DPI
    // level with the profile's active level last, the report rate, each
    // button). Throws DocumentError, leaving the working copy as it was,
    // when the other copy holds a value the device cannot take. modes and
    // step: the device's effect numbers and resolution steps, as setLight and
    // setDpiLevel take them. parts: of 'lighting', 'dpi' and 'buttons' those
    // the device's engine takes (all when not given).
    adopt(other, {modes, step, parts = ['lighting', 'dpi', 'buttons']} = {}) {
        const copy = this.clone();
        const requests = [];
        const add = (label, text) => requests.push({label, text});
        for (const {zone, keys} of parts.includes('lighting') ? other.lightZones() : []) {
            const mine = copy.lightZones().find((z) => z.zone === zone);
            for (const [name, {value}] of Object.entries(keys)) {
                if (mine && mine.keys[name] && mine.keys[name].value !== value)
                    add(`${ZONE_WORDS[zone]} ${LIGHT_WORDS[name]}`, copy.setLight(zone, name, value, {modes}));
            }
        }
        const dpi = parts.includes('dpi') ? other.dpi() : null;
        const myDpi = copy.dpi();
        if (dpi && myDpi && dpi.count === myDpi.count) {
            const same = (a, b) => a.x === b.x && a.sync === b.sync && (a.sync || a.y === b.y);
            const differ = dpi.levels.filter((l) => !same(l, myDpi.levels[l.level]));
            for (const l of differ.filter((d) => d.level !== dpi.current))
                add(`DPI level ${l.level + 1}`, copy.setDpiLevel(l.level, l, {step}));
            if (differ.length || myDpi.current !== dpi.current)
                add(`DPI level ${dpi.current + 1}, active`, copy.setDpiLevel(dpi.current, dpi.levels[dpi.current], {step}));
        }
        if (parts.includes('dpi') && other.reportRate() && copy.reportRate() && other.reportRate() !== copy.reportRate())
            add('report rate', copy.setReportRate(other.reportRate()));
        const keyboard = copy.kind === 'keyboard';
        for (const theirs of parts.includes('buttons') ? other.buttonElements(other.root) : []) {
            const name = theirs.get('name');
            const mine = copy.buttonElements(copy.root).find((k) => k.get('name') === name);
            if (!mine || buttonSetting(mine) === buttonSetting(theirs))
                continue;
            const label = keyboard ? `key ${mine.get('value')}` : `button ${Number(name.replace('Button', '')) + 1}`;
            const f = theirs.elements()[0];
            if (!f) {
                add(label, copy.switchOff(name));
                continue;
            }
            if (!f.get('type') || !f.get('task'))
                throw new DocumentError(`the ${label} has a function without a type or task`);
            mine.removeElements();
            // Every attribute: a key matrix's macro carries its number too.
            mine.append(new XmlElement('function', f.attributes.map(([a, v]) => [a, v])));
            for (const attribute of PLAY_ATTRIBUTES)
                mine.set(attribute, theirs.get(attribute) || '0');
            add(label, copy.request((c) => copy.button(c, name).set('action', 'set')));
        }
        this.root = copy.root;
        return requests;
    }

    // ---- device-wide

    resetRequest() {
        return this.request((copy) => copy.set('action', 'reset'));
    }

    // The battery read-back, or '' when the template has no battery key.
    batteryReadRequest() {
        if (!this.root.child('key', 'Electricity'))
            return '';
        return this.request((copy) => copy.child('key', 'Electricity').set('action', 'set'));
    }

    // ---- answers

    // What an answer of the engine ("OnNotifySaveXml") says:
    // {deviceKey, light: {LightMode: n, ...} | null, battery: n | null,
    //  marked: [element names that carry an action]}. null when the text is
    // no configuration document.
    static readAnswer(text) {
        let doc;
        try {
            doc = ConfigDocument.parse(text);
        } catch (e) {
            return null;
        }
        const answer = {deviceKey: doc.deviceKey, light: null, battery: null};
        // A light read-back keeps the mode's "get"; its values are in the keys.
        const mode = doc.lightMode(doc.root, 'light');
        if (mode && mode.get('action') === 'get') {
            answer.light = {};
            for (const name of LIGHT_READ_BACK) {
                const key = mode.child('key', name);
                if (key && isNumberText(key.get('value')))
                    answer.light[name] = Number(key.get('value'));
            }
        }
        // A battery read-back comes without its action, the two bytes read
        // in its value.
        const electricity = doc.root.child('key', 'Electricity');
        const read = electricity && !electricity.has('action') && /^([0-9]+),([0-9]+)$/.exec(electricity.get('value'));
        if (read)
            answer.battery = Number(read[1]);
        return answer;
    }

    // Takes read-back light values into the working copy (only the values:
    // the answer's mode number is not the template's).
    takeLight(light) {
        const mode = this.lightMode(this.root, 'light');
        for (const [name, value] of Object.entries(light || {})) {
            const key = mode && LIGHT_READ_BACK.includes(name) && mode.child('key', name);
            if (key)
                key.set('value', String(value));
        }
    }

    // ---- lighting modes (the VDR keyboards)

    // [{index, name}] of the main zone's modes, in template order.
    lightModes() {
        const light = this.root.child('light');
        return light ? light.elements('mode').filter((m) => isNumberText(m.get('index')))
            .map((m) => ({index: Number(m.get('index')), name: m.get('name')})) : [];
    }

    // The number of the mode the main zone was last switched to (kept in the
    // zone's value), or null.
    lightModeShown() {
        const light = this.root.child('light');
        return light && isNumberText(light.get('value')) ? Number(light.get('value')) : null;
    }

    // {index, name, colourTable} of the template's mode the keyboard shows:
    // the one it was last switched to, or, when key colours were sent last
    // (the zone then holds colourTable, the number they were sent as), the
    // mode of single keys' colours; null when the zone holds neither.
    shownLightMode({colourTable = null} = {}) {
        const shown = this.lightModeShown();
        const mode = this.lightModes().find((m) => m.index === shown);
        if (mode)
            return {...mode, colourTable: false};
        const perKey = this.perKeyMode(this.root);
        if (shown !== null && shown === colourTable && perKey && isNumberText(perKey.get('index')))
            return {index: Number(perKey.get('index')), name: perKey.get('name'), colourTable: true};
        return null;
    }

    // Switches the main zone to the mode of that number: the request marks
    // that mode.
    setLightMode(index) {
        const find = (root) => {
            const light = root.child('light');
            return light && light.elements('mode').find((m) => m.get('index') === String(index));
        };
        if (!find(this.root))
            throw new DocumentError(`the template has no lighting mode ${index}`);
        this.root.child('light').set('value', String(index));
        return this.request((copy) => find(copy).set('action', 'set'));
    }

    // ---- profiles

    // The profile the working copy holds the settings of ("CurProfile",
    // counted from 1), or 0 when the template has no profiles.
    profile() {
        const key = this.root.child('key', 'CurProfile');
        if (!key)
            return 0;
        return Math.max(1, parseInt(key.get('value'), 10) || 1);
    }

    // Makes the working copy one of that profile: what is sent from it goes
    // to that profile's settings. Sends nothing itself.
    setProfile(profile, count) {
        const key = this.root.child('key', 'CurProfile');
        if (!key)
            throw new DocumentError('the template has no profiles');
        key.set('value', String(integerIn(profile, 1, count, 'the profile')));
    }

    // ---- the screen (keyboards with a screen)

    // The picture the screen was last sent, as the program names it
    // ("screen/<file>"), '' for none; null when the device has no screen.
    screenImage() {
        const key = this.root.child('key', 'GlobalScreen');
        if (!key)
            return null;
        const value = key.get('value');
        return value === '-1' ? '' : value;
    }

    // Sends a picture of the program's screen folder (its file name there)
    // to the screen.
    setScreenImage(fileName) {
        const key = this.root.child('key', 'GlobalScreen');
        if (!key)
            throw new DocumentError('the device has no screen');
        if (!isScreenFileName(fileName))
            throw new DocumentError(`not a picture of the screen folder: ${fileName}`);
        key.set('value', `screen/${fileName}`);
        return this.request((copy) => copy.child('key', 'GlobalScreen').set('action', 'set'));
    }
}

// A file name of the program's screen folder as the program takes it: a
// plain name, no quotes, blanks or the converter's parameter characters.
export function isScreenFileName(name) {
    return typeof name === 'string' && /^[^/\\:"'\s&=%\x00-\x1f\x7f]+$/.test(name) && name !== '.' && name !== '..';
}

// The answer of an engine that sends a written request back without its
// marks (the 0C45:8075 keyboard's): each action="set", "reset" and "delete"
// removed from the text as it was sent, the blank before it kept.
export function withoutActionMarks(text) {
    let out = String(text);
    for (const action of ['set', 'reset', 'delete'])
        out = out.split(`action="${action}"`).join('');
    return out;
}

// ---- the key matrix and the macro memory (the 0C45:8075 keyboard)

// The words whose codes in that keyboard's key table are the modifier bits.
const MATRIX_MODIFIERS = {LCTRL: 'Ctrl', LSHIFT: 'Shift', LALT: 'Alt', LWIN: 'Win'};

// The keys a key of the matrix can be given: every key of the table but the
// modifier words, whose codes are bits and no keys.
export function matrixKeys(keyTable) {
    const words = Object.values(MATRIX_MODIFIERS);
    return keyTable.keys().filter((k) => !words.includes(k));
}

// A key matrix entry's function for {kind: 'keys', modifiers, key} (up to
// three modifiers before the key) or {kind: 'macro', macro, slot, repeat}
// (macro slot - 1 of the keyboard's macro memory, played repeat times):
// {type, task, extra: further attributes}. Throws DocumentError.
function matrixFunction(assignment, keyTable) {
    if (assignment.kind === 'keys') {
        if (!matrixKeys(keyTable).includes(assignment.key))
            throw new DocumentError(`the key ${assignment.key} cannot be assigned`);
        const modifiers = MODIFIERS.filter((m) => (assignment.modifiers || []).includes(m)).map((m) => MATRIX_MODIFIERS[m]);
        return {type: 'KEYBOARD', task: [...modifiers, assignment.key].join('+'), extra: []};
    }
    const slot = integerIn(assignment.slot, 1, MEMORY_MAX_MACROS, 'the macro slot');
    const repeat = integerIn(assignment.repeat, 1, MACRO_MAX_REPEAT, 'the repeat count');
    const macro = assignment.macro;
    try {
        memoryEventText(macro, keyTable);
    } catch (e) {
        if (e instanceof DocumentError)
            throw new DocumentError(`the keyboard cannot hold the macro “${macro.name}”: ${e.message}`);
        throw e;
    }
    // "name:count|(unused)|play mode"; mode 1 plays the macro count times.
    const name = String(macro.name).replace(/[:|]/g, ' ').trim() || 'macro';
    return {type: 'MACRO', task: `${name}:${repeat}|0|1`, extra: [['index', String(slot - 1)]]};
}

// The memory holds up to 100 macros behind a table of their 16-bit starts,
// from byte 400 on: 8 header bytes and 4 bytes an event each. Its number
// form ends at 4095, for the starts and for the pauses.
export const MEMORY_TABLE_BYTES = 400;
export const MEMORY_MAX_VALUE = 4095;
export const MEMORY_MAX_MACROS = 100;

// The memory's event text of one macro, keys by the keyboard's own key
// names; throws DocumentError for a macro the memory cannot hold.
function memoryEventText(macro, keyTable) {
    return macro.events.map((e, i) => {
        if (e.type === 'delay') {
            if (!Number.isInteger(e.ms) || e.ms < 0 || e.ms > MEMORY_MAX_VALUE)
                throw new DocumentError(`event ${i + 1} pauses longer than the keyboard's ${MEMORY_MAX_VALUE} ms`);
            return `延迟(${e.ms})`;
        }
        if (e.type === 'keyDown' || e.type === 'keyUp') {
            const key = keyTable.keyFor(e.key);
            if (!key || /[()]/.test(key))
                throw new DocumentError(`event ${i + 1} uses the key ${e.key}, which the keyboard lacks`);
            return `${MACRO_EVENT_NAMES[e.type]}(${key})`;
        }
        throw new DocumentError(`event ${i + 1} is a mouse button, which the keyboard's macros cannot play`);
    }).join('');
}

// The macro list "NoticeMacoModify" writes for a library of numbered slots
// ([{slot, macro}], slots from 1): macro n of the memory is slot n + 1, up to
// the last slot in use, so that a key plays a macro by its slot. A macro the
// memory cannot hold goes as an empty one and is named in left. Throws
// DocumentError when the macros together do not fit.
// -> {text: the JSON array, count, left: [{slot, name, why}]}
export function macroMemoryList(entries, keyTable) {
    const last = entries.reduce((m, {slot}) => Math.max(m, slot), 0);
    if (last > MEMORY_MAX_MACROS)
        throw new DocumentError(`the keyboard holds ${MEMORY_MAX_MACROS} macros, slot ${last} is beyond them`);
    const contents = new Array(last).fill('');
    const left = [];
    for (const {slot, macro} of entries) {
        try {
            contents[slot - 1] = memoryEventText(macro, keyTable);
        } catch (e) {
            if (!(e instanceof DocumentError))
                throw e;
            left.push({slot, name: macro.name, why: e.message});
        }
    }
    let start = MEMORY_TABLE_BYTES;
    contents.forEach((content, n) => {
        if (start > MEMORY_MAX_VALUE)
            throw new DocumentError(`the macros do not fit into the keyboard's memory: slot ${n + 1} would start at byte ${start}`);
        start += 8 + 4 * (content.match(/\)/g) || []).length;
    });
    return {text: JSON.stringify(contents.map((content) => ({content}))), count: last, left};
}

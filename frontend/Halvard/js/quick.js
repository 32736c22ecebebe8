// The quick settings window: the DPI levels of the attached mice at one
// click, and by hot key where the program's hot-key filter runs: F1 to F4
// choose level 1 to 4 of the mouse the hot keys act on. It works on the same
// kept settings as the main window.
import {ChangeTracker} from './changes.js';
import {DeviceSource, confirmation, sameKey} from './devices.js';
import {DocumentError} from './document.js';
import {programInfo} from './program.js';
import dpiSection from './sections/performance.js';
import {Sessions} from './sessions.js';
import {createTransport} from './transport.js';
import {changeState, h, notices as noticeArea} from './ui.js';
import {titleStrip} from './window_strip.js';

const HOT_KEYS = ['F1', 'F2', 'F3', 'F4'];

const transport = createTransport(window);
const notices = noticeArea(document.getElementById('notices'));
const tracker = new ChangeTracker(transport);
const source = new DeviceSource(transport);
const sessions = new Sessions();
const area = document.getElementById('quick');
const statusLine = document.getElementById('status');

let mice = [];       // [{device, session, state, buttons}]
let hotKeyTarget = null;
// Whether F1 to F4 reach this page: the program says its filter runs, or a
// hot key came in. Until then the page offers no hot keys.
let hotKeys = false;

function chooseLevel(mouse, level) {
    const {device, session, state} = mouse;
    const dpi = session.doc.dpi();
    const l = dpi.levels[level];
    let text;
    try {
        text = session.doc.setDpiLevel(level, {x: l.x, y: l.y, sync: l.sync});
    } catch (e) {
        if (!(e instanceof DocumentError))
            throw e;
        state.error(e.message);
        return;
    }
    sessions.save(device.key);
    state.show(tracker.send({label: `DPI level ${level + 1}`, deviceKey: device.key, text,
        ...confirmation(device, 'setting', text)}));
    showLevels(mouse);
}

function showLevels(mouse) {
    const dpi = mouse.session.doc.dpi();
    mouse.buttons.forEach((b, i) => {
        b.setAttribute('aria-pressed', dpi.current === i ? 'true' : 'false');
        b.querySelector('.cpi').textContent = `${dpi.levels[i].x} CPI`;
    });
}

function render() {
    area.replaceChildren();
    if (!mice.length) {
        area.append(h('p', {class: 'hint'}, 'No mouse with DPI levels is attached.'));
        return;
    }
    if (hotKeys && mice.length > 1) {
        const select = h('select', {id: 'hot-key-target'}, mice.map((m) => h('option', {value: m.device.key}, m.device.name)));
        select.value = hotKeyTarget;
        select.addEventListener('change', () => { hotKeyTarget = select.value; });
        area.append(h('div', {class: 'field'}, h('label', {for: select.id}, 'Hot keys act on'), select));
    }
    for (const mouse of mice) {
        const dpi = mouse.session.doc.dpi();
        mouse.buttons = dpi.levels.map(({level}) => h('button', {type: 'button', id: `quick-${mouse.device.key}-${level}`,
            onclick: () => chooseLevel(mouse, level)}, h('span', {}, `Level ${level + 1}`), h('span', {class: 'cpi'}),
        hotKeys && level < HOT_KEYS.length ? h('kbd', {}, HOT_KEYS[level]) : null));
        area.append(h('section', {class: 'quick-device'}, h('h2', {}, mouse.device.name),
            h('div', {class: 'quick-levels', role: 'group', 'aria-label': `DPI levels of the ${mouse.device.name}`},
                mouse.buttons), mouse.state.element));
        showLevels(mouse);
    }
    if (!hotKeys)
        area.append(h('p', {class: 'hint', id: 'quick-no-hot-keys'}, 'Choose a level with a click. The hot keys F1 to F4 '
            + 'need the program’s hot-key filter, which does not run here.'));
}

async function refresh() {
    statusLine.textContent = 'Looking for devices…';
    let devices;
    try {
        devices = await source.list();
    } catch (e) {
        statusLine.textContent = 'No device list';
        notices.error(e.message);
        return;
    }
    mice = [];
    for (const device of devices) {
        // Only a device whose engine takes DPI levels (not the PZO mice's).
        if (device.problem || !dpiSection.families.includes(device.family))
            continue;
        const session = sessions.get(device.key, device.model, device.template);
        if (session.doc.dpi())
            mice.push({device, session, state: changeState(`quick-${device.key}`), buttons: []});
    }
    if (!mice.some((m) => sameKey(m.device.key, hotKeyTarget)))
        hotKeyTarget = mice.length ? mice[0].device.key : null;
    statusLine.textContent = hotKeys ? 'F1–F4: DPI level' : `${mice.length} ${mice.length === 1 ? 'mouse' : 'mice'}`;
    render();
}

transport.on('HotKeyMsg', (args) => {
    if (!hotKeys) {
        hotKeys = true;
        render();
    }
    const key = String(args[0]);
    const level = HOT_KEYS.indexOf(key);
    const mouse = mice.find((m) => sameKey(m.device.key, hotKeyTarget));
    if (level < 0 || !mouse || level >= mouse.session.doc.dpi().count) {
        statusLine.textContent = `${key}: no quick setting`;
        return;
    }
    statusLine.textContent = `${key}: DPI level ${level + 1}`;
    chooseLevel(mouse, level);
});
transport.on('DevicesChanged', () => refresh());
// The main window changed a mouse's settings.
sessions.onOutsideChange((key) => {
    for (const mouse of mice) {
        if (key !== null && sameKey(mouse.device.key, key))
            showLevels(mouse);
    }
});

// The window has no frame: its header is its title strip.
const strip = titleStrip(document.getElementById('drag'), transport, {close: () => transport.notify('CloseView'),
    closeTitle: 'Close quick settings'});

if (transport.available()) {
    programInfo(transport).then((info) => {
        strip.setMinimise(info.minimise);
        if (info.hotKeys && !hotKeys) {
            hotKeys = true;
            render();
        }
    });
    refresh();
} else {
    statusLine.textContent = 'Not connected to the program';
}

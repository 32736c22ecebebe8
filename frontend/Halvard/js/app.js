// The configurator window: the device list, and for the chosen device a panel
// whose sections its template decides.
import {ChangeTracker, DONE, PENDING, SENT} from './changes.js';
import {DeviceSource, confirmation, connectionText, sameKey} from './devices.js';
import {DocumentError, macroMemoryList} from './document.js';
import {DialogCommand, failureText} from './file_dialogs.js';
import {MacroLibrary} from './macros.js';
import {PANELS} from './panels/index.js';
import {programInfo} from './program.js';
import {ProfileError, profileText, readProfile} from './profiles.js';
import {sectionsFor} from './sections/index.js';
import {Sessions} from './sessions.js';
import {createTransport} from './transport.js';
import {answers, dialogStatus, h, notices as noticeArea, tabs} from './ui.js';
import {closeWords, titleStrip} from './window_strip.js';

const KINDS = {mouse: 'Mouse', keyboard: 'Keyboard'};

const transport = createTransport(window);
const notices = noticeArea(document.getElementById('notices'));
const tracker = new ChangeTracker(transport);
const source = new DeviceSource(transport);
const sessions = new Sessions();
const macros = new MacroLibrary();
sessions.loadMacros(macros);
macros.onChange(() => sessions.saveMacros(macros));

const statusLine = document.getElementById('status');
const deviceList = document.getElementById('device-list');
const panelArea = document.getElementById('panel');
const activity = document.getElementById('activity-list');

let devices = [];
let selectedKey = null;
let selectedTab = null;
let panel = null;         // {dispose()} of the panel shown
const readOnce = new Set(); // devices read back since the page opened
let resetShown = null;      // the device whose new panel tells that its reset is done

function renderList() {
    deviceList.replaceChildren(...devices.map((d) => {
        const facts = [KINDS[d.kind] || 'Device'];
        if (d.record.Battery)
            facts.push(`Battery ${d.record.Battery} %`);
        const connection = connectionText(d.record);
        if (connection)
            facts.push(connection);
        return h('li', {}, h('button', {type: 'button', class: 'device-item', dataset: {key: d.key},
            'aria-current': sameKey(d.key, selectedKey) ? 'true' : 'false', onclick: () => select(d.key)},
        h('span', {class: 'device-name'}, d.name),
        h('span', {class: 'device-facts'}, facts.join(' · ')),
        d.problem ? h('span', {class: 'device-note'}, 'Not configurable here') : null));
    }));
    if (!devices.length)
        deviceList.append(h('li', {class: 'hint'}, 'No devices found. Plug one in: the list follows by itself.'));
}

// One device list at a time; a refresh asked for meanwhile runs once after it.
let refreshing = null;
let refreshAgain = false;
function refresh() {
    if (refreshing) {
        refreshAgain = true;
        return refreshing;
    }
    refreshing = (async () => {
        try {
            do {
                refreshAgain = false;
                await listDevices();
            } while (refreshAgain);
        } finally {
            refreshing = null;
        }
    })();
    return refreshing;
}

async function listDevices() {
    statusLine.textContent = 'Looking for devices…';
    try {
        devices = await source.list();
    } catch (e) {
        statusLine.textContent = 'The device list is not available';
        notices.error(`${e.message} Try Refresh devices.`);
        return;
    }
    const usable = devices.filter((d) => !d.problem).length;
    // Short, as the title strip leaves it little room: only what is not
    // configurable needs saying.
    statusLine.textContent = `${devices.length} ${devices.length === 1 ? 'device' : 'devices'}`
        + (usable < devices.length ? `, ${devices.length - usable} not configurable here` : '');
    if (!selectedKey) {
        const first = devices.find((d) => !d.problem);
        if (first)
            selectedKey = first.key;
    }
    renderList();
    // A panel of the program stays; the panel of a device that stays keeps
    // what the user is doing in it.
    if (panel && panel.program)
        return;
    if (!(panel && sameKey(panel.key, selectedKey) && devices.some((d) => sameKey(d.key, selectedKey))))
        await renderPanel();
}

function select(key) {
    if (sameKey(key, selectedKey) && !(panel && panel.program))
        return;
    selectedKey = key;
    selectedTab = null;
    renderList();
    renderPanel();
}

// ---- the device panel

function show(...children) {
    if (panel && panel.dispose)
        panel.dispose();
    panel = null;
    panelArea.replaceChildren(...children);
}

function facts(device) {
    const r = device.record;
    const list = h('dl', {class: 'facts'});
    const add = (term, value, id) => {
        if (value)
            list.append(h('div', {class: 'fact'}, h('dt', {}, term), h('dd', {id}, value)));
    };
    add('Kind', KINDS[device.kind] || '');
    add('Firmware', r.Version && r.LastVersionNum !== undefined ? `${r.Version} (${r.LastVersionNum || '–'})` : '');
    add('Serial number', r.Sn || '');
    add('Battery', r.Battery ? `${r.Battery} %` : '', 'device-battery');
    add('Connection', connectionText(r));
    add('Bluetooth', r.BluetoothVersion ? `version ${r.BluetoothVersion}` : '');
    return list;
}

function panelContext(device, session, table, codes, refresh) {
    const profileCount = Math.max(1, parseInt(device.record.ProfileCount, 10) || 1);
    const sent = new Set();  // fn(kind) after each request apply() sent
    return {
        device, keyTable: table, keyCodes: codes, macros, tracker, notices, transport,
        // A section that shows what another one sends follows it here.
        onSent(fn) {
            sent.add(fn);
            return () => sent.delete(fn);
        },
        get doc() { return session.doc; },
        get pristine() { return session.pristine; },
        // The settings of every device the page keeps, this one's among them.
        keptDevices: () => sessions.documents(),
        // For a device that keeps its buttons per profile: how many it has,
        // and use(p), which makes profile p's copy the working copy.
        profiles: device.traits.profiles && session.doc.profile() ? {
            count: profileCount,
            use(profile) {
                sessions.useProfile(device.key, profile, profileCount);
                refresh();
            },
        } : null,
        // For a device whose keys play macros of its own memory: writes the
        // library into it ("NoticeMacoModify"), slot n as macro n - 1.
        // {change, left: the macros the memory cannot take}, or null with
        // the reason shown in view.
        writeMacros: device.traits.macroMemory ? (view) => {
            let memory;
            try {
                memory = macroMemoryList(macros.list(), table);
            } catch (e) {
                if (!(e instanceof DocumentError))
                    throw e;
                view.error(e.message);
                return null;
            }
            const slots = `${memory.count} ${memory.count === 1 ? 'slot' : 'slots'}`;
            const change = tracker.command({label: `Macro library written (${slots})`, deviceKey: device.key,
                funcName: 'NoticeMacoModify', members: {Ver: device.key, MacroArr: memory.text}});
            view.show(change);
            return {change, left: memory.left};
        } : null,
        // Builds a request with build() and sends it, or shows why it could
        // not be built; the change, or null. kind: what the request is, for
        // engines that leave some kinds unanswered.
        apply(view, label, build, kind = 'setting') {
            let text;
            try {
                text = build();
            } catch (e) {
                if (!(e instanceof DocumentError))
                    throw e;
                view.error(e.message);
                return null;
            }
            sessions.save(device.key);
            const change = tracker.send({label, deviceKey: device.key, text, ...confirmation(device, kind, text)});
            view.show(change);
            for (const fn of [...sent])
                fn(kind);
            return change;
        },
    };
}

async function renderPanel() {
    const device = devices.find((d) => sameKey(d.key, selectedKey));
    if (!device) {
        show(h('div', {class: 'empty'}, selectedKey ? h('p', {}, 'The device you chose is no longer connected.')
            : h('p', {}, devices.length ? 'Choose a device.' : 'No devices to configure.')));
        return;
    }
    const head = h('div', {class: 'device-head'}, h('h2', {id: 'device-name'}, device.name), facts(device));
    if (device.problem) {
        show(h('section', {class: 'device-panel'}, head, h('p', {class: 'hint', id: 'device-problem'}, device.problem)));
        return;
    }
    let table;
    let codes;
    try {
        [table, codes] = await Promise.all([source.keyTable(device.keyTable, device.traits.functionCode),
            source.keyCodeList()]);
    } catch (e) {
        show(h('section', {class: 'device-panel'}, head, h('p', {class: 'hint'}, `The key tables cannot be read: ${e.message}`)));
        return;
    }
    if (!sameKey(device.key, selectedKey))
        return;  // another device was chosen meanwhile
    let session;
    try {
        session = sessions.get(device.key, device.model, device.template);
    } catch (e) {
        show(h('section', {class: 'device-panel'}, head, h('p', {class: 'hint'}, e.message)));
        return;
    }
    const ctx = panelContext(device, session, table, codes, () => panel && panel.refresh());
    // A section that fails is left out; the others still work.
    const views = [];
    for (const section of sectionsFor(ctx)) {
        try {
            views.push({section, view: section.render(ctx)});
        } catch (e) {
            console.error(e);
            notices.error(`The ${section.title} section cannot be shown: ${e.message}`);
        }
    }

    const readButton = h('button', {type: 'button', id: 'device-read'}, 'Read from the device');
    const resetButton = h('button', {type: 'button', id: 'device-reset'}, 'Reset to factory settings');
    const resetState = h('span', {class: 'change-state', id: 'device-reset-state', role: 'status', 'aria-live': 'polite'});
    if (resetShown !== null && sameKey(resetShown, device.key)) {
        resetShown = null;
        resetState.dataset.state = DONE;
        resetState.textContent = 'Reset done';
    }
    // Only the property devices read anything back; a device whose engine
    // never answers shows what was sent.
    const actions = h('div', {class: 'actions device-actions'}, device.traits.readBack ? readButton : null,
        device.traits.reset ? [resetButton, resetState] : null,
        device.traits.confirms === 'none'
            ? h('p', {class: 'hint', id: 'device-no-answers'}, 'This device takes changes without answering: the page shows what was sent.')
            : null,
        profileActions(device, ctx));
    head.append(actions);

    const readBack = () => {
        for (const {view} of views) {
            if (view.readBack)
                view.readBack();
        }
        const text = ctx.doc.batteryReadRequest();
        if (text) {
            tracker.send({label: 'Reading the battery', deviceKey: device.key, text,
                confirm: (answer) => answer.battery !== null}).watch((c) => {
                const shown = document.getElementById('device-battery');
                if (c.state === DONE && shown)
                    shown.textContent = `${c.answer.battery} %`;
            });
        }
    };
    readButton.addEventListener('click', readBack);

    // The property devices' engine answers no reset; the light read-back
    // after it does. The others answer a reset as their traits say.
    resetButton.addEventListener('click', () => {
        const [reset, cancel] = answers(() => {
            confirm.remove();
            resetButton.hidden = false;
        }, {label: 'Reset', id: 'device-reset-confirm', onGo: () => {
            const fresh = ctx.pristine.clone();
            fresh.setDeviceKey(device.key);
            const after = device.traits.readBack ? fresh.lightReadRequest() : '';
            const text = ctx.doc.resetRequest();
            const change = tracker.send({label: 'Reset to factory settings', deviceKey: device.key, text,
                ...(after ? {then: {text: after, confirm: (answer) => answer.light !== null}}
                    : confirmation(device, 'reset', text))});
            change.watch((c) => {
                resetState.dataset.state = c.state;
                resetState.textContent = {[PENDING]: 'Resetting…', [DONE]: 'Reset done',
                    [SENT]: 'Reset sent (the device does not answer)'}[c.state] || 'The device did not answer';
                if (c.state === DONE || c.state === SENT) {
                    fresh.takeLight(c.answer && c.answer.light);
                    sessions.save(device.key, fresh);
                    selectedTab = currentTab;
                    // The panel is drawn anew from the factory settings.
                    resetShown = device.key;
                    renderPanel();
                }
            });
        }}, {onCancel: () => resetButton.focus()});
        const confirm = h('span', {class: 'confirm'}, `Reset the ${device.name} to its factory settings?`, reset, cancel);
        resetButton.hidden = true;
        actions.insertBefore(confirm, resetState);
        reset.focus();
    });

    const containers = views.map(({section, view}) => h('div', {class: 'section', id: `section-${section.id}`,
        role: 'tabpanel', 'aria-labelledby': `tab-${section.id}`, hidden: true}, view.element));
    let currentTab = null;
    const tabBar = tabs(views.map(({section}) => section), (section) => {
        currentTab = section.id;
        selectedTab = section.id;
        containers.forEach((c) => { c.hidden = c.id !== `section-${section.id}`; });
    });
    show(h('section', {class: 'device-panel', dataset: {key: device.key}}, head, tabBar.element, ...containers));
    panel = {
        key: device.key,
        refresh: () => views.forEach(({view}) => view.refresh && view.refresh()),
        dispose: () => views.forEach(({view}) => view.dispose && view.dispose()),
    };
    const start = Math.max(0, views.findIndex(({section}) => section.id === selectedTab));
    if (views.length)
        tabBar.select(start);

    if (device.traits.readBack && !readOnce.has(device.key.toUpperCase())) {
        readOnce.add(device.key.toUpperCase());
        readBack();
    }
}

// Saving the device's settings to a profile file and loading one back: the
// settings of a loaded profile that differ from the working copy are sent
// to the device, each as its own change.
function profileActions(device, ctx) {
    const command = new DialogCommand(transport);
    const status = dialogStatus('profile-state', command);
    const save = h('button', {type: 'button', id: 'profile-save', onclick: () => command.start('SaveProfile',
        {CommandString: profileText(device.name, device.model, ctx.doc)}, {
        answered: () => status.done('Profile saved.'),
        failed: (e) => status.failed(`The profile was not saved: ${failureText(e, true)}.`),
    })}, 'Save profile…');
    const load = h('button', {type: 'button', id: 'profile-load', onclick: () => command.start('LoadProfile', {}, {
        answered: (text) => {
            let name;
            let requests;
            try {
                let doc;
                ({name, doc} = readProfile(text, device.model));
                // Only what the device's sections send: the rest its engine
                // would not take.
                const parts = {lighting: 'lighting', performance: 'dpi', buttons: 'buttons'};
                requests = ctx.doc.adopt(doc, {modes: device.traits.lightModes, step: device.traits.dpiStep,
                    parts: sectionsFor(ctx).map((section) => parts[section.id]).filter(Boolean)});
            } catch (e) {
                if (!(e instanceof ProfileError || e instanceof DocumentError))
                    throw e;
                status.failed(`The profile was not loaded: ${e.message}.`);
                return;
            }
            sessions.save(device.key);
            if (panel && panel.refresh)
                panel.refresh();
            if (!requests.length) {
                status.done(`Profile “${name}” loaded: the device has these settings already.`);
                return;
            }
            const changes = requests.map((r) => tracker.send({label: `Profile “${name}”: ${r.label}`,
                deviceKey: device.key, text: r.text, ...confirmation(device, 'setting', r.text)}));
            const tell = () => {
                // A device that does not answer has taken what was sent.
                const done = changes.filter((c) => c.state === DONE || c.state === SENT).length;
                const open = changes.filter((c) => c.state === PENDING).length;
                const text = `Profile “${name}” loaded: ${done} of ${changes.length} settings `
                    + (device.traits.confirms === 'none' ? 'sent' : 'confirmed');
                if (open)
                    status.working(`${text}…`);
                else if (done === changes.length)
                    status.done(`${text}.`);
                else
                    status.failed(`${text}; ${changes.length - done - open} got no answer.`);
            };
            changes.forEach((c) => c.watch(tell));
        },
        failed: (e) => status.failed(`The profile was not loaded: ${failureText(e, false)}.`),
    })}, 'Load profile…');
    return h('span', {class: 'actions profile-actions'}, save, load, status.element);
}

// ---- recent changes

tracker.onChange((change) => {
    const device = devices.find((d) => sameKey(d.key, change.deviceKey));
    const who = device ? device.name : change.deviceName || change.deviceKey;
    const state = h('span', {class: 'change-state'});
    const item = h('li', {}, h('span', {}, `${who} · ${change.label}`), state);
    change.watch((c) => {
        state.dataset.state = c.state;
        state.textContent = {pending: 'sending…', done: 'confirmed', 'no-answer': 'no answer', 'not-sent': 'not sent',
            sent: 'sent'}[c.state];
        if (c.state === 'no-answer')
            notices.error(`${who}: “${change.label}” got no answer from the device.`);
    });
    activity.prepend(item);
    while (activity.children.length > 6)
        activity.lastChild.remove();
});

// ---- start

// A panel of the program shown in place of the device panel, until the user
// goes back or chooses a device.
function showPanel(title, element, dispose) {
    show(h('section', {class: 'device-panel program-panel'}, h('div', {class: 'device-head'}, h('h2', {}, title),
        h('button', {type: 'button', class: 'panel-back', onclick: () => renderPanel()}, 'Back to the device')), element));
    panel = {program: true, dispose};
}

for (const p of PANELS) {
    document.getElementById('panels').append(h('button', {type: 'button', id: `panel-${p.id}`,
        onclick: () => p.open({transport, notices, tracker, devices: () => devices, show: showPanel})}, p.title));
}
document.getElementById('refresh').addEventListener('click', () => refresh());
// The window has no frame: the header is its title strip. Until the program
// has said whether there is a tray, closing asks first.
const unsure = closeWords(false);
const strip = titleStrip(document.querySelector('header.top'), transport, {close: () => transport.notify('CloseX'),
    closeTitle: unsure.title, ask: unsure.ask, confirmInto: document.body});
programInfo(transport).then((info) => {
    const words = closeWords(info.tray);
    strip.setClose(words.title, words.ask);
    strip.setMinimise(info.minimise);
});
sessions.onOutsideChange((key) => {
    if (key === null)
        sessions.loadMacros(macros);
    else if (panel && sameKey(key, panel.key))
        panel.refresh();
});

if (!transport.available()) {
    statusLine.textContent = 'Not connected to the program';
    notices.error('This page runs outside the program: it cannot reach the devices.');
} else {
    transport.on('DevicesChanged', () => refresh());
    // The program's device scan holds its window for a second: the first
    // list is asked for once the page has loaded, so that the scan never
    // holds back the page's own styles, pictures and fonts.
    statusLine.textContent = 'Looking for devices…';
    if (document.readyState === 'complete')
        refresh();
    else
        window.addEventListener('load', () => refresh(), {once: true});
}

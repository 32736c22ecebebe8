// Lighting across devices: the devices of the program's lighting list that
// it drives (the wireless mouse and the RGB keyboard) take one colour or one
// effect in one request. The list's other entries get nothing from this
// program. The settings stay as they were set while the page is open.
import {SYNC_DEVICES, SYNC_TEMPLATE, modelOf} from '../catalog.js';
import {sameKey} from '../devices.js';
import {ConfigDocument, DocumentError} from '../document.js';
import {changeState, field, h} from '../ui.js';

let list = null;  // the working copy of the lighting list

async function lightingList(transport) {
    if (!list) {
        const text = await transport.request('GetLocalConf', {Name: SYNC_TEMPLATE});
        if (!text)
            throw new Error('the program has no lighting list');
        list = ConfigDocument.parse(text);
    }
    return list;
}

function effectOptions(max) {
    const options = [h('option', {value: '0'}, 'Leave as it is'), h('option', {value: '1'}, 'One colour')];
    for (let n = 2; n <= max; ++n)
        options.push(h('option', {value: String(n)}, `Effect ${n}`));
    return options;
}

export default {
    id: 'sync',
    title: 'Lighting across devices',
    async open(app) {
        let doc;
        try {
            doc = await lightingList(app.transport);
        } catch (e) {
            app.notices.error(`The lighting list cannot be read: ${e.message}`);
            return;
        }
        const entries = doc.syncEntries();
        const driven = entries.filter((e) => SYNC_DEVICES.includes(e.version));
        const rows = driven.map((entry) => {
            const attached = app.devices().some((d) => sameKey(d.key, entry.version));
            // Named as the device list names it, not by the list's own model name.
            const name = modelOf(entry.version).model;
            const effect = h('select', {id: `sync-${entry.version}-effect`},
                effectOptions(modelOf(entry.version).traits.lightModes.max));
            effect.value = String(entry.sync);
            const colour = h('input', {type: 'color', id: `sync-${entry.version}-colour`, value: `#${entry.rgb}`});
            const box = h('fieldset', {class: 'group', dataset: {version: entry.version}},
                h('legend', {}, `${name}${attached ? '' : ' (not connected)'}`),
                field('Lighting', effect), field('Colour', colour));
            return {entry, name, effect, colour, box};
        });
        const others = entries.filter((e) => !SYNC_DEVICES.includes(e.version)).map((e) => e.model);
        const state = changeState('sync');
        const apply = h('button', {type: 'button', id: 'sync-apply', class: 'primary'}, 'Apply to these devices');
        apply.addEventListener('click', () => {
            let text;
            try {
                text = doc.setSync(rows.map((r) => ({version: r.entry.version, sync: Number(r.effect.value),
                    rgb: r.colour.value})));
            } catch (e) {
                if (!(e instanceof DocumentError))
                    throw e;
                state.error(e.message);
                return;
            }
            state.show(app.tracker.send({label: 'Lighting across devices', deviceKey: 'sync', text, confirm: 'none',
                deviceName: rows.map((r) => r.name).join(' + ')}));
        });
        app.show('Lighting across devices', h('div', {class: 'section-body', id: 'sync-panel'},
            h('p', {class: 'hint'}, 'One colour, or one of the devices’ own effects, on several devices at once.'),
            rows.map((r) => r.box),
            others.length ? h('p', {class: 'hint'}, `The list also names ${others.join(', ')}: this program sends them nothing.`) : null,
            h('div', {class: 'actions'}, apply, state.element)));
    },
};

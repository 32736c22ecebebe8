// Lighting: effect, colour, brightness, speed and direction of each zone the
// template has (those the device's engine writes), and, where the engine
// reads them back, the read-back of the main zone's values.
import {LIGHT_SCALES} from '../document.js';
import {field, h} from '../ui.js';

const ZONE_TITLES = {light: 'Lighting', lightLeft: 'Side lighting'};

function rangeControl(id, name, value) {
    const scale = LIGHT_SCALES[name];
    const input = h('input', {type: 'range', id, min: String(scale.min), max: String(scale.max), step: '1', value});
    const output = h('output', {for: id, class: 'range-value'});
    const show = () => { output.textContent = `${input.value} of ${scale.max}`; };
    input.addEventListener('input', show);
    show();
    return {input, output, set: (v) => { input.value = v; show(); }};
}

// The zones with the keys the device's engine writes.
function zonesOf(ctx) {
    const wanted = ctx.device.traits.lightKeys;
    return ctx.doc.lightZones().map(({zone, keys}) => ({zone, keys: Object.fromEntries(Object.entries(keys)
        .filter(([name]) => !wanted || wanted.includes(name)))})).filter((z) => Object.keys(z.keys).length > 0);
}

export default {
    id: 'lighting',
    title: 'Lighting',
    families: ['property', 'hfd', 'rgb-keyboard', 'wireless-mouse'],
    available: (ctx) => zonesOf(ctx).length > 0,

    render(ctx) {
        const element = h('div', {class: 'section-body'});
        const setters = [];  // refresh the controls from the working copy
        const modes = ctx.device.traits.lightModes;

        for (const {zone, keys} of zonesOf(ctx)) {
            const box = h('fieldset', {class: 'group', dataset: {zone}}, h('legend', {}, ZONE_TITLES[zone] || zone));
            const value = (name) => ctx.doc.lightZones().find((z) => z.zone === zone).keys[name].value;
            const send = (name, input, row, label) => {
                ctx.apply(row.state, `${ZONE_TITLES[zone]}: ${label}`, () => ctx.doc.setLight(zone, name, input.value, {modes}));
            };
            const id = (name) => `${zone}-${name}`;

            if (keys.LightMode) {
                const select = h('select', {id: id('LightMode')});
                for (let n = modes.min; n <= modes.max; ++n)
                    select.append(h('option', {value: String(n)}, `Effect ${n}`));
                const row = field('Effect', select);
                select.addEventListener('change', () => send('LightMode', select, row, `effect ${select.value}`));
                setters.push(() => { select.value = value('LightMode'); });
                box.append(row);
            }
            if (keys.LightRGB) {
                const input = h('input', {type: 'color', id: id('LightRGB')});
                const row = field('Colour', input, {hint: ctx.device.traits.colourEffect === undefined ? undefined
                    : `The colour shows in effect ${ctx.device.traits.colourEffect}.`});
                input.addEventListener('change', () => send('LightRGB', input, row, `colour ${input.value}`));
                setters.push(() => { input.value = `#${value('LightRGB')}`; });
                box.append(row);
            }
            for (const [name, label] of [['LightBrightness', 'Brightness'], ['LightSpeed', 'Speed']]) {
                if (!keys[name])
                    continue;
                const range = rangeControl(id(name), name, value(name));
                const row = field(label, range.input, {unit: range.output});
                range.input.addEventListener('change', () => send(name, range.input, row,
                    `${label.toLowerCase()} ${range.input.value}`));
                setters.push(() => range.set(value(name)));
                box.append(row);
            }
            if (keys.LightDirection) {
                const select = h('select', {id: id('LightDirection')},
                    h('option', {value: '0'}, 'Forward'), h('option', {value: '1'}, 'Reverse'));
                const row = field('Direction', select);
                select.addEventListener('change', () => send('LightDirection', select, row,
                    `direction ${select.selectedOptions[0].textContent.toLowerCase()}`));
                setters.push(() => { select.value = value('LightDirection'); });
                box.append(row);
            }
            element.append(box);
        }

        const refresh = () => setters.forEach((set) => set());
        refresh();
        if (!ctx.device.traits.readBack)
            return {element, refresh};

        const readState = {element: h('span', {class: 'change-state', role: 'status', id: 'lighting-read-state'})};
        const readButton = h('button', {type: 'button', id: 'lighting-read'}, 'Read lighting from the device');
        element.append(h('div', {class: 'actions'}, readButton, readState.element));

        // The engine reads effect, brightness, speed and direction back (not
        // the colour) and answers with them.
        const readBack = () => {
            const text = ctx.doc.lightReadRequest();
            if (!text)
                return null;
            const change = ctx.tracker.send({label: 'Reading the lighting', deviceKey: ctx.device.key, text,
                confirm: (answer) => answer.light !== null});
            change.watch((c) => {
                readState.element.dataset.state = c.state;
                readState.element.textContent = c.state === 'done' ? 'Read from the device'
                    : c.state === 'pending' ? 'Reading…' : 'The device did not answer';
                if (c.state === 'done') {
                    ctx.doc.takeLight(c.answer.light);
                    refresh();
                }
            });
            return change;
        };
        readButton.addEventListener('click', readBack);
        return {element, refresh, readBack};
    },
};

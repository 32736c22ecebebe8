// Lighting of a keyboard that switches between the modes its template names
// (the VDR keyboards): its built-in effect, the colours of single keys or the
// colour cycle. The keyboard takes the switch without answering. Sending key
// colours switches it too, to the colour table they are sent as: the section
// shows the mode the keyboard was last switched to, whichever section did it.
import {changeState, h} from '../ui.js';

const MODE_TITLES = {Default: 'Built-in effect', LightUp: 'Colours of single keys', RGB: 'Colour cycle'};

export default {
    id: 'light-modes',
    title: 'Lighting',
    families: ['vdr'],
    available: (ctx) => ctx.doc.lightModes().length > 0,

    render(ctx) {
        const element = h('div', {class: 'section-body'});
        const state = changeState('light-mode');
        const title = (name) => MODE_TITLES[name] || name;
        const radios = ctx.doc.lightModes().map(({index, name}) => {
            const radio = h('input', {type: 'radio', name: 'light-mode', id: `light-mode-${index}`, value: String(index),
                onchange: () => ctx.apply(state, `Lighting: ${title(name).toLowerCase()}`, () => ctx.doc.setLightMode(index),
                    'lightMode')});
            return {index, radio, label: h('label', {for: radio.id}, title(name))};
        });
        const shownText = h('p', {class: 'hint', id: 'light-mode-shown'});
        const refresh = () => {
            const shown = ctx.doc.shownLightMode({colourTable: ctx.device.traits.keyColourMode});
            radios.forEach(({index, radio}) => { radio.checked = shown !== null && shown.index === index; });
            shownText.textContent = !shown ? 'The keyboard was not switched from this page yet.'
                : shown.colourTable ? `The keyboard shows: ${title(shown.name).toLowerCase()}, as sent under Key colours.`
                    : `The keyboard shows: ${title(shown.name).toLowerCase()}.`;
        };
        element.append(h('fieldset', {class: 'group'}, h('legend', {}, 'Lighting mode'),
            radios.map(({radio, label}) => h('div', {class: 'check'}, radio, label)),
            shownText,
            h('p', {class: 'hint'}, 'The keyboard switches at once and does not answer.'),
            h('div', {class: 'actions'}, state.element)));
        refresh();
        const stop = ctx.onSent(refresh);
        return {element, refresh, dispose: stop};
    },
};

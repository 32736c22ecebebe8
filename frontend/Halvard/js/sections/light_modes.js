// Lighting of a keyboard that switches between the modes its template names
// (the VDR keyboards): its built-in effect, the colours of single keys or the
// colour cycle. The keyboard takes the switch without answering.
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
        const radios = ctx.doc.lightModes().map(({index, name}) => {
            const title = MODE_TITLES[name] || name;
            const radio = h('input', {type: 'radio', name: 'light-mode', id: `light-mode-${index}`, value: String(index),
                onchange: () => ctx.apply(state, `Lighting: ${title.toLowerCase()}`, () => ctx.doc.setLightMode(index),
                    'lightMode')});
            return {index, radio, label: h('label', {for: radio.id}, title)};
        });
        const refresh = () => radios.forEach(({index, radio}) => { radio.checked = ctx.doc.lightModeShown() === index; });
        element.append(h('fieldset', {class: 'group'}, h('legend', {}, 'Lighting mode'),
            radios.map(({radio, label}) => h('div', {class: 'check'}, radio, label)),
            h('p', {class: 'hint'}, 'The keyboard switches at once and does not answer.'),
            h('div', {class: 'actions'}, state.element)));
        refresh();
        return {element, refresh};
    },
};

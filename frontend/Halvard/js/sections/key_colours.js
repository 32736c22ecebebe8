// Colours of single keys: the template's keys drawn where they sit on the
// keyboard, each filled with its colour, keys chosen with a click, one colour
// given to the chosen keys. The keyboard lights the keys its request lists
// and darkens the others, so every change carries every key's colour.
import {keyboardDrawing, keyboardLayout, textColourOn} from '../key_layout.js';
import {keyCap} from '../labels.js';
import {changeState, h} from '../ui.js';

export default {
    id: 'key-colours',
    title: 'Key colours',
    families: ['rgb-keyboard', 'vdr', 'hfd'],
    available: (ctx) => ctx.doc.keyColours().some((k) => k.row !== null),

    render(ctx) {
        const element = h('div', {class: 'section-body key-colours'});
        const keys = ctx.doc.keyColours().filter((k) => k.row !== null);
        const chosen = new Set();
        const caps = new Map();
        const layout = keyboardDrawing(keyboardLayout(keys, (k) => k.name), ({item: k}) => {
            const cap = h('button', {type: 'button', class: 'pick key-colour', id: `colour-key-${k.rc}`,
                dataset: {rc: String(k.rc)}, 'aria-pressed': 'false', onclick: () => toggle(k.rc)}, keyCap(k.name));
            caps.set(k.rc, cap);
            return cap;
        }, {role: 'group', 'aria-label': 'Keys'});
        const colour = h('input', {type: 'color', id: 'key-colour', value: '#ff0000'});
        const state = changeState('key-colours');
        const apply = h('button', {type: 'button', id: 'key-colour-apply', class: 'primary'}, 'Colour the chosen keys');
        const all = h('button', {type: 'button', id: 'key-colour-all'}, 'Choose every key');
        const none = h('button', {type: 'button', id: 'key-colour-none'}, 'Choose none');

        const refresh = () => {
            const now = new Map(ctx.doc.keyColours().map((k) => [k.rc, k.rgb]));
            // The key shows its colour as its fill, its label in black or
            // white, whichever reads on that fill.
            for (const [rc, cap] of caps) {
                const rgb = `#${now.get(rc) || '000000'}`;
                cap.style.setProperty('--key-colour', rgb);
                cap.style.setProperty('--key-text', textColourOn(rgb));
                cap.setAttribute('aria-pressed', chosen.has(rc) ? 'true' : 'false');
                cap.title = `${keyCap(keys.find((k) => k.rc === rc).name)}: #${now.get(rc)}`;
            }
            apply.disabled = chosen.size === 0;
        };
        const toggle = (rc) => {
            if (chosen.has(rc))
                chosen.delete(rc);
            else
                chosen.add(rc);
            refresh();
        };
        all.addEventListener('click', () => { keys.forEach((k) => chosen.add(k.rc)); refresh(); });
        none.addEventListener('click', () => { chosen.clear(); refresh(); });
        apply.addEventListener('click', () => {
            ctx.apply(state, `${chosen.size} ${chosen.size === 1 ? 'key' : 'keys'} ${colour.value}`,
                () => ctx.doc.setKeyColours([...chosen], colour.value, {modeNumber: ctx.device.traits.keyColourMode}),
                'keyColours');
            refresh();
        });

        element.append(h('p', {class: 'hint'}, 'Choose keys, then give them a colour. Keys the template does not list stay dark.'),
            layout, h('div', {class: 'actions'}, h('label', {for: colour.id}, 'Colour'), colour, apply, all, none,
                state.element));
        refresh();
        return {element, refresh};
    },
};

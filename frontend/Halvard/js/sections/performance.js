// DPI levels and report rate: the resolution of each level, which level is
// active, and how often the mouse reports.
import {DPI_MAX, DPI_MIN, REPORT_RATES} from '../document.js';
import {changeState, field, h} from '../ui.js';

export default {
    id: 'performance',
    title: 'DPI and report rate',
    families: ['property', 'wireless-mouse'],
    available: (ctx) => ctx.doc.dpi() !== null || ctx.doc.reportRate() > 0,

    render(ctx) {
        const element = h('div', {class: 'section-body'});
        const setters = [];
        const dpi = ctx.doc.dpi();
        const step = ctx.device.traits.dpiStep;

        if (dpi) {
            const box = h('fieldset', {class: 'group'}, h('legend', {}, `DPI levels (${dpi.count})`),
                h('p', {class: 'hint'}, 'The mouse works at the active level. Saving a level’s resolution makes it the active level.'));
            const table = h('div', {class: 'dpi-levels', role: 'group', 'aria-label': 'DPI levels'});
            for (const {level} of dpi.levels) {
                const current = () => ctx.doc.dpi().levels[level];
                const state = changeState(`dpi-${level}`);
                const active = h('input', {type: 'radio', name: 'dpi-active', id: `dpi-${level}-active`, value: String(level)});
                const x = h('input', {type: 'number', id: `dpi-${level}-x`, min: String(DPI_MIN), max: String(DPI_MAX),
                    step: String(step), inputmode: 'numeric'});
                const y = h('input', {type: 'number', id: `dpi-${level}-y`, min: String(DPI_MIN), max: String(DPI_MAX),
                    step: String(step), inputmode: 'numeric'});
                const sync = h('input', {type: 'checkbox', id: `dpi-${level}-sync`});
                const yBox = h('span', {class: 'dpi-y'}, h('label', {for: y.id}, 'Vertical'), y, h('span', {class: 'unit'}, 'CPI'));
                const send = (what) => {
                    ctx.apply(state, `DPI level ${level + 1}: ${what}`, () => ctx.doc.setDpiLevel(level, {
                        x: Number(x.value), y: Number(y.value), sync: sync.checked}, {step}));
                    refresh();
                };
                active.addEventListener('change', () => send('active'));
                x.addEventListener('change', () => send(`${x.value} CPI`));
                y.addEventListener('change', () => send(`vertical ${y.value} CPI`));
                sync.addEventListener('change', () => send(sync.checked ? 'one value for both axes' : 'own vertical value'));
                setters.push(() => {
                    const l = current();
                    active.checked = ctx.doc.dpi().current === level;
                    row.classList.toggle('active', active.checked);
                    x.value = String(l.x);
                    y.value = String(l.y);
                    sync.checked = l.sync;
                    yBox.hidden = l.sync;
                });
                const row = h('div', {class: 'dpi-level', dataset: {level: String(level)}},
                    h('span', {class: 'dpi-active'}, active, h('label', {for: active.id}, `Level ${level + 1}`)),
                    h('span', {class: 'dpi-x'}, h('label', {for: x.id, class: 'visually-hidden'}, `Level ${level + 1} resolution`),
                        x, h('span', {class: 'unit'}, 'CPI')),
                    h('span', {class: 'dpi-sync'}, sync, h('label', {for: sync.id}, 'Same for both axes')),
                    yBox, state.element);
                table.append(row);
            }
            box.append(table);
            element.append(box);
        }

        if (ctx.doc.reportRate() > 0) {
            const select = h('select', {id: 'report-rate'},
                REPORT_RATES.map((rate) => h('option', {value: String(rate)}, `${rate} Hz`)));
            const row = field('Report rate', select, {hint: 'Reports a second: higher is smoother and uses more power.'});
            select.addEventListener('change', () => ctx.apply(row.state, `Report rate ${select.value} Hz`,
                () => ctx.doc.setReportRate(Number(select.value))));
            setters.push(() => { select.value = String(ctx.doc.reportRate()); });
            element.append(h('fieldset', {class: 'group'}, h('legend', {}, 'Report rate'), row));
        }

        const refresh = () => setters.forEach((set) => set());
        refresh();
        return {element, refresh};
    },
};

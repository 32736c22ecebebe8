// The machine's figures as the program measures them ("GetPerformance"): the
// processor clock and the physical memory in use, read about once a second
// while the panel is on the screen. Each reading holds the program for some
// 50 ms (it times the processor over a pause), so nothing is read while the
// panel is hidden or gone, and never two readings at once.
import {h} from '../ui.js';

export const PERIOD_MS = 1000;

export class FiguresError extends Error {}

// The figures of one answer: {clock, memory} as their texts. The answer is a
// JSON array of five number texts: the clock in units of 1024 MHz, two places
// nothing computes, how often the figures are asked for (the page's own rate)
// and the memory in use in units of 1000 MiB. Throws FiguresError.
export function readFigures(text) {
    let figures;
    try {
        figures = JSON.parse(text);
    } catch (e) {
        throw new FiguresError('the answer is no list of figures');
    }
    if (!Array.isArray(figures) || figures.length !== 5)
        throw new FiguresError('the answer is no list of five figures');
    for (const figure of figures) {
        if (typeof figure !== 'string' || !/^-?[0-9]+\.[0-9]{2}$/.test(figure))
            throw new FiguresError(`the figure ${JSON.stringify(figure)} is no number with two decimals`);
    }
    return {clock: figures[0], memory: figures[4]};
}

// Calls read() every periodMs while active() holds, the next call only once
// the last one has ended; stops for good once gone() holds. Returns stop().
export function poll(read, {active, gone, periodMs = PERIOD_MS, timers = globalThis}) {
    let timer = null;
    let stopped = false;
    const tick = async () => {
        timer = null;
        if (stopped || gone()) {
            stopped = true;
            return;
        }
        if (active())
            await read();
        if (!stopped)
            timer = timers.setTimeout(tick, periodMs);
    };
    tick();
    return () => {
        stopped = true;
        if (timer !== null)
            timers.clearTimeout(timer);
    };
}

export default {
    id: 'performance',
    title: 'Performance',
    open(app) {
        const figure = (id, label, unit, hint) => h('div', {class: 'figure'},
            h('dt', {}, label), h('dd', {}, h('span', {class: 'figure-value', id}, '–'), ` ${unit}`),
            h('dd', {class: 'hint'}, hint));
        const state = h('p', {class: 'change-state', id: 'performance-state', role: 'status', 'aria-live': 'polite'},
            'Reading…');
        const element = h('div', {class: 'section-body performance-panel'},
            h('dl', {class: 'figures'},
                figure('performance-clock', 'Processor clock', 'GHz', 'Timed over 50 ms at each reading.'),
                figure('performance-memory', 'Memory in use', 'GB', 'Physical memory the system has in use.')),
            state);
        const say = (kind, text) => {
            state.dataset.state = kind;
            state.textContent = text;
        };
        const read = async () => {
            try {
                const {clock, memory} = readFigures(await app.transport.request('GetPerformance'));
                element.querySelector('#performance-clock').textContent = clock;
                element.querySelector('#performance-memory').textContent = memory;
                say('done', 'Read every second while this panel is shown.');
            } catch (e) {
                say('refused', `The figures cannot be read: ${e.message}`);
            }
        };
        let stop = () => {};
        app.show('Performance', element, () => stop());
        stop = poll(read, {active: () => !document.hidden, gone: () => !element.isConnected});
    },
};

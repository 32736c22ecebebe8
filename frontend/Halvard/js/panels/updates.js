// Files the page offers for download (served from the program's own
// package), the downloads as they come in, and what an update package that
// this page downloaded can do: be installed, or be unpacked with the update
// folder opened. Both end the program.
import {Downloads, ProgressBar, watchDownloads} from '../progress.js';
import {answers, h} from '../ui.js';

const OFFERS = [
    {id: 'demo', href: 'downloads/Ravelin_Setup_demo.pkg', title: 'Ravelin update package (demo)',
        about: 'A small update package to try the update with: it holds a readme and a version file.'},
];
// How long the program may take to unpack a package before it ends.
const UNPACK_MS = 20000;

let downloads = null;  // the page's downloads, followed from the panel's first opening
let own = null;  // which of them this page started

// Whether file is name as the program saves it: the name itself, or
// "stem (k).ext" when the update folder holds a file of that name already.
function savedAs(name, file) {
    const dot = name.lastIndexOf('.');
    const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    return file === name || (file.startsWith(`${stem} (`) && file.endsWith(`)${ext}`)
        && /^[1-9][0-9]*$/.test(file.slice(stem.length + 2, file.length - ext.length - 1)));
}

// The downloads this page started: each offer clicked takes the first
// download of its name that the program reports after the click. Every
// other download (of another page or frame, saved wherever its user said)
// is only listed: what it holds is not the page's to install.
class OwnDownloads {
    constructor(transport) {
        this.asked = [];
        this.paths = new Set();
        const seen = new Set();
        watchDownloads(transport, ({path}) => {
            if (!path || seen.has(path))
                return;
            seen.add(path);
            const i = this.asked.findIndex((name) => savedAs(name, path.split(/[\\/]/).pop()));
            if (i >= 0) {
                this.asked.splice(i, 1);
                this.paths.add(path);
            }
        });
    }
}

// A downloaded file that is an update package this page started.
const isPackage = (d) => d.complete && /\.pkg$/i.test(d.name) && own.paths.has(d.path);

function size(bytes) {
    return bytes < 10240 ? `${bytes} bytes` : bytes < 10485760 ? `${Math.round(bytes / 1024)} KB`
        : `${(bytes / 1048576).toFixed(1)} MB`;
}

// One download in the list: its progress, and for a downloaded update
// package what can be done with it. show(d) follows its reports.
function downloadItem(app, d, i) {
    const bar = new ProgressBar(d.name);
    const element = h('li', {class: 'download', dataset: {name: d.name}}, bar.element,
        h('span', {class: 'hint download-path'}, d.path));
    let actions = null;
    const state = h('span', {class: 'change-state', id: `download-${i}-state`, role: 'status', 'aria-live': 'polite'});
    const run = (funcName, pending, left) => {
        if (!app.transport.notify(funcName, {FilePath: d.path})) {
            app.notices.error('This needs the program: the page runs outside it.');
            return;
        }
        state.dataset.state = 'pending';
        state.textContent = pending;
        if (left) {
            // The program ends once the package is unpacked; still here, it
            // could not unpack it.
            setTimeout(() => {
                state.dataset.state = 'refused';
                state.textContent = left;
            }, UNPACK_MS);
        }
    };
    const show = (now) => {
        bar.update({percent: now.percent, finished: now.complete, text: now.complete ? `Done · ${size(now.received)}`
            : now.total ? `${size(now.received)} of ${size(now.total)}` : size(now.received)});
        if (actions || !isPackage(now))
            return;
        // Both end the program: the user is told so, and what happens, before.
        const ask = (button, question, go, start) => {
            if (element.querySelector('.update-confirm'))
                return;
            const [yes, no] = answers(() => confirm.remove(), {label: go, id: `download-${i}-confirm-go`, onGo: start},
                {id: `download-${i}-confirm-cancel`, onCancel: () => button.focus()});
            const confirm = h('div', {class: 'confirm update-confirm', id: `download-${i}-confirm`},
                h('span', {id: `download-${i}-question`}, question), yes, no);
            element.append(confirm);
            yes.focus();
        };
        const install = h('button', {type: 'button', class: 'primary', id: `download-${i}-install`, onclick: () => ask(
            install, 'Install the update? Ravelin closes for it: the package is unpacked into the update folder, '
                + 'the updater is started, and Ravelin ends. The updater is not part of this build: unless one was '
                + 'put beside Ravelin, the unpacked files just stay in the update folder.',
            'Install and close Ravelin', () => run('ExecuteUpdateClient',
                'Unpacking the package; Ravelin ends and the updater starts…',
                'The package could not be unpacked: Ravelin keeps running.'))}, 'Install update');
        const folder = h('button', {type: 'button', id: `download-${i}-folder`, onclick: () => ask(
            folder, 'Open the update folder? Ravelin closes for it: the package is unpacked into the update folder, '
                + 'the folder opens in the file manager, and Ravelin ends.',
            'Unpack, open and close Ravelin', () => run('OpenUpdateDirectory',
                'Unpacking the package and opening the update folder; Ravelin ends…', ''))}, 'Open update folder');
        actions = [h('p', {class: 'warning'}, 'Installing the update and opening the update folder both end Ravelin '
            + '(the package is unpacked into the update folder first): finish what you are doing before.'),
        h('div', {class: 'actions'}, install, folder, state)];
        element.append(...actions);
    };
    show(d);
    return {element, show};
}

export default {
    id: 'updates',
    title: 'Updates',
    open(app) {
        if (!downloads) {
            own = new OwnDownloads(app.transport);  // first, to know a download before it is shown
            downloads = new Downloads(app.transport);
        }
        const offers = h('ul', {class: 'offers'}, OFFERS.map((o) => h('li', {},
            h('a', {href: o.href, download: o.href.split('/').pop(), id: `offer-${o.id}`, class: 'button-link',
                onclick: () => own.asked.push(o.href.split('/').pop())}, `Download ${o.title}`),
            h('span', {class: 'hint'}, o.about))));
        const list = h('ol', {class: 'downloads', id: 'downloads', 'aria-label': 'Downloads'});
        const items = new Map();  // path -> its item
        const stop = downloads.watch((all) => {
            for (const d of all) {
                if (items.has(d.path))
                    items.get(d.path).show(d);
                else
                    items.set(d.path, downloadItem(app, d, items.size));
            }
            list.replaceChildren(...[...items.values()].map((item) => item.element));
            if (!all.length)
                list.append(h('li', {class: 'hint'}, 'Nothing downloaded yet.'));
        });
        app.show('Updates', h('div', {class: 'section-body updates-panel'},
            h('fieldset', {class: 'group'}, h('legend', {}, 'Downloads'),
                h('p', {class: 'hint'}, 'Downloads go into the program’s update folder.'), offers),
            h('fieldset', {class: 'group'}, h('legend', {}, 'Downloaded'), list)), stop);
    },
};

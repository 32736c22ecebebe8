// Updates the firmware of a device from an image file in the program's
// update folder, and follows the update step by step. The update goes on
// when the panel is left; coming back shows where it is.
import {FirmwareUpdate, ProgressBar} from '../progress.js';
import {h} from '../ui.js';

// The image the demo puts into the update folder.
const DEFAULT_IMAGE = 'demo-firmware.bin';

let update = null;  // the page's one update, made when the panel first opens

export default {
    id: 'firmware',
    title: 'Firmware update',
    open(app) {
        if (!update)
            update = new FirmwareUpdate(app.transport);
        const devices = app.devices().filter((d) => d.key);
        const device = h('select', {id: 'firmware-device'}, devices.map((d) => h('option', {value: d.key},
            `${d.name} · ${d.key}${d.record.LastVersionNum ? ` (${d.record.LastVersionNum})` : ''}`)));
        const file = h('input', {type: 'text', id: 'firmware-file', value: DEFAULT_IMAGE, autocomplete: 'off',
            'aria-describedby': 'firmware-file-hint'});
        const start = h('button', {type: 'button', id: 'firmware-start', class: 'primary'}, 'Update firmware');
        const bar = new ProgressBar('Update');
        const state = h('p', {class: 'firmware-state', id: 'firmware-state', role: 'status', 'aria-live': 'polite'});

        start.addEventListener('click', () => {
            const name = file.value.trim();
            if (!device.value || !name)
                return;
            update.start(device.value, name);
        });
        const stop = update.watch((s) => {
            const running = update.running;
            start.disabled = running || !devices.length;
            device.disabled = running;
            file.disabled = running;
            if (s.deviceKey && running)
                device.value = s.deviceKey;
            bar.element.hidden = s.phase === 'idle';
            bar.update({percent: s.phase === 'failed' ? 0 : s.percent, failed: s.phase === 'failed',
                finished: s.phase === 'done', text: s.phase === 'stalled' ? 'No news' : ''});
            state.dataset.phase = s.phase;
            state.textContent = s.text;
        });

        const element = h('div', {class: 'section-body firmware-panel'},
            h('fieldset', {class: 'group'}, h('legend', {}, 'New firmware'),
                h('div', {class: 'field'}, h('label', {for: device.id}, 'Device'), h('span', {class: 'control'}, device)),
                h('div', {class: 'field'}, h('label', {for: file.id}, 'Image file'), h('span', {class: 'control'}, file),
                    h('span', {class: 'hint', id: 'firmware-file-hint'},
                        'A file in the program’s update folder. The update removes it from the folder once it is read.')),
                devices.length ? null : h('p', {class: 'hint'}, 'No device is connected.'),
                h('p', {class: 'warning'}, 'Keep the device plugged in and leave it alone until the update ends, '
                    + 'some half a minute: it restarts at the end.'),
                h('div', {class: 'actions'}, start),
                bar.element, state));
        app.show('Firmware update', element, stop);
    },
};

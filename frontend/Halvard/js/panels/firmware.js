// Updates the firmware of a device from an image file in the program's
// update folder, and follows the update step by step. Only the devices the
// update can reach are offered, nothing is chosen for the user, and the
// update starts once the user has confirmed device, firmware and image: it
// sends the device into its boot loader and uses the image up. The update
// goes on when the panel is left; coming back shows where it is.
import {FirmwareUpdate, ProgressBar} from '../progress.js';
import {firmwareImages} from '../program.js';
import {answers, h} from '../ui.js';

let update = null;  // the page's one update, made when the panel first opens

// The devices the update reaches: those the program finds through its device
// library by the firmware id they report (their records carry the version's
// last digits). The keyboard and mouse of the program's own libraries, and
// devices without a firmware id, have no way into a boot loader.
export function updatableDevices(devices) {
    return devices.filter((d) => d.key && d.record && typeof d.record.LastVersionNum === 'string'
        && typeof d.record.Version === 'string' && d.record.Version !== '');
}

// The device's firmware as the page names it: its firmware id and version.
export function firmwareText(record) {
    return `${record.Version}, version ${record.LastVersionNum || '–'}`;
}

// What the user confirms before an update starts; writable: the update can
// remove the image from the folder once it is read.
export function confirmationText(device, image, folder, writable = true) {
    return `Update the ${device.name} (firmware ${firmwareText(device.record)}) with “${image}” from ${folder}? `
        + `The device restarts into its boot loader, ${writable ? 'the image is removed from the update folder once '
            + 'it is read' : 'the image stays in the update folder'}, `
        + 'and the update takes some half a minute: keep the device plugged in until it ends.';
}

// What the panel says of the update folder ({folder, images, writable} of
// firmwareImages): where the images come from, or that there is none and
// whether the user can put one there. A folder the user cannot write into
// (the program installed for everyone, as under /usr) keeps its images too.
export function folderText({folder, images, writable}) {
    if (images.length) {
        return `Images are taken from the update folder ${folder}. `
            + (writable ? 'An update removes its image from there.'
                : 'You cannot write there, so an update leaves its image in place.');
    }
    if (writable)
        return `The update folder ${folder} holds no firmware image: put one there and look again.`;
    return `The update folder ${folder} holds no firmware image, and you cannot put one there: you may not write `
        + 'to it. To update firmware, install Ravelin under a prefix of your own (cmake --install build --prefix '
        + '~/.local) and put the image into that copy’s update folder.';
}

export default {
    id: 'firmware',
    title: 'Firmware update',
    open(app) {
        if (!update)
            update = new FirmwareUpdate(app.transport);
        const devices = updatableDevices(app.devices());
        const device = h('select', {id: 'firmware-device'}, h('option', {value: ''}, 'Choose a device'),
            devices.map((d) => h('option', {value: d.key}, `${d.name} · firmware ${firmwareText(d.record)}`)));
        const image = h('select', {id: 'firmware-image', 'aria-describedby': 'firmware-folder'});
        const folderLine = h('p', {class: 'hint', id: 'firmware-folder'}, 'Looking into the update folder…');
        const lookAgain = h('button', {type: 'button', id: 'firmware-images-refresh'}, 'Look again');
        const start = h('button', {type: 'button', id: 'firmware-start', class: 'primary'}, 'Update firmware…');
        const ask = h('div', {class: 'confirm firmware-confirm', id: 'firmware-confirm', hidden: true});
        const bar = new ProgressBar('Update');
        const state = h('p', {class: 'firmware-state', id: 'firmware-state', role: 'status', 'aria-live': 'polite'});
        let folder = '';
        let writable = true;

        const ready = () => {
            const running = update.running;
            start.disabled = running || !device.value || !image.value;
            device.disabled = running;
            image.disabled = running || image.options.length <= 1;
            lookAgain.disabled = running;
        };
        const showImages = async () => {
            const keep = image.value;
            let found;
            try {
                found = await firmwareImages(app.transport);
            } catch (e) {
                image.replaceChildren(h('option', {value: ''}, 'No image'));
                folderLine.textContent = `The update folder cannot be read: ${e.message}.`;
                ready();
                return;
            }
            folder = found.folder;
            writable = found.writable;
            image.replaceChildren(h('option', {value: ''}, found.images.length ? 'Choose an image' : 'No image'),
                ...found.images.map((name) => h('option', {value: name}, name)));
            if (found.images.includes(keep))
                image.value = keep;
            folderLine.textContent = folderText(found);
            ready();
        };

        device.addEventListener('change', () => { ask.hidden = true; ready(); });
        image.addEventListener('change', () => { ask.hidden = true; ready(); });
        lookAgain.addEventListener('click', showImages);
        start.addEventListener('click', () => {
            const chosen = devices.find((d) => d.key === device.value);
            if (!chosen || !image.value)
                return;
            const file = image.value;
            const [go, cancel] = answers(() => { ask.hidden = true; }, {label: 'Start the update',
                id: 'firmware-confirm-start', onGo: () => update.start(chosen.key, file)},
            {id: 'firmware-confirm-cancel', onCancel: () => start.focus()});
            ask.replaceChildren(h('span', {id: 'firmware-confirm-text'}, confirmationText(chosen, file, folder, writable)),
                go, cancel);
            ask.hidden = false;
            go.focus();
        });
        let wasRunning = update.running;
        const stop = update.watch((s) => {
            if (s.deviceKey && update.running)
                device.value = s.deviceKey;
            bar.element.hidden = s.phase === 'idle';
            bar.update({percent: s.phase === 'failed' ? 0 : s.percent, failed: s.phase === 'failed',
                finished: s.phase === 'done', text: s.phase === 'stalled' ? 'No news' : ''});
            state.dataset.phase = s.phase;
            state.textContent = s.text;
            // The image is used up once the update has read it.
            if (wasRunning && !update.running)
                showImages();
            wasRunning = update.running;
            ready();
        });

        const element = h('div', {class: 'section-body firmware-panel'},
            h('fieldset', {class: 'group'}, h('legend', {}, 'New firmware'),
                h('div', {class: 'field'}, h('label', {for: device.id}, 'Device'), h('span', {class: 'control'}, device)),
                devices.length ? null : h('p', {class: 'hint', id: 'firmware-no-device'},
                    'No connected device takes a firmware update from this program.'),
                h('div', {class: 'field'}, h('label', {for: image.id}, 'Image'),
                    h('span', {class: 'control'}, image, lookAgain)),
                folderLine,
                h('p', {class: 'warning'}, 'Keep the device plugged in and leave it alone until the update ends, '
                    + 'some half a minute: it restarts at the end.'),
                h('div', {class: 'actions'}, start), ask,
                bar.element, state));
        app.show('Firmware update', element, stop);
        showImages();
    },
};

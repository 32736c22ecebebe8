// Progress of long work that the program reports as page events: a firmware
// update ("RefreshUpdateState": a percentage text, "-1" when it failed) and
// a download ("RefreshDownState": total bytes, received bytes, the file's
// path; a finished download is reported once more as 100, 100). A panel
// watches the events through the transport and shows a ProgressBar.

// {percent, failed, finished} of one "RefreshUpdateState".
export function firmwareProgress(args) {
    const text = String(args && args[0]);
    const n = /^-?[0-9]+$/.test(text) ? Number(text) : NaN;
    if (n < 0 || Number.isNaN(n))
        return {percent: null, failed: true, finished: true};
    const percent = Math.min(n, 100);
    return {percent, failed: false, finished: percent === 100};
}

// {percent, received, total, path, finished} of one "RefreshDownState".
// The counts arrive as the low 32 bits of the byte counts, signed, and are
// read back as unsigned; a total that is not known comes as 0 or -1, and
// percent is then null.
export function downloadProgress(args) {
    const [total, received, path] = Array.isArray(args) ? args : [];
    const t = Number.isInteger(total) ? total >>> 0 : 0;
    const r = Number.isInteger(received) ? received >>> 0 : 0;
    const known = Number.isInteger(total) && total !== 0 && total !== -1;
    return {
        percent: known ? Math.min(100, Math.floor((r * 100) / t)) : null,
        received: r,
        total: known ? t : null,
        path: typeof path === 'string' ? path : '',
        finished: known && r >= t,
    };
}

export function watchFirmware(transport, fn) {
    return transport.on('RefreshUpdateState', (args) => fn(firmwareProgress(args)));
}

export function watchDownloads(transport, fn) {
    return transport.on('RefreshDownState', (args) => fn(downloadProgress(args)));
}

// What the device does after each step an update reports, and why an
// update failed after the last step it reported (null: before the first).
const FIRMWARE_STEPS = {
    20: 'The image is read; the device is asked into its boot loader…',
    40: 'Waiting for the device’s boot loader…',
    60: 'Erasing the device’s firmware…',
    70: 'Writing the new firmware…',
    80: 'Finishing: the device takes the new firmware and restarts…',
    100: 'The firmware was updated.',
};
const FIRMWARE_FAILURES = [
    [20, 'The image could not be used: it is not in the update folder, is no firmware image, or another update '
        + 'is running. The device was not touched.'],
    [40, 'The device was not found: it may have been unplugged. The device was not touched.'],
    [60, 'The device’s boot loader did not appear. Unplug the device and plug it in again.'],
    [70, 'The device’s firmware could not be erased. Unplug the device, plug it in again and update once more.'],
    [Infinity, 'Writing the new firmware failed. Unplug the device, plug it in again and update once more.'],
];

export function firmwareFailure(lastPercent) {
    return FIRMWARE_FAILURES.find(([below]) => (lastPercent === null ? 0 : lastPercent) < below)[1];
}

export const FIRMWARE_STALL_MS = 60000;

// The firmware update the page runs, one at a time: start() sends
// "ExecuteUpdateFirmware" (which the program never answers), then the state
// follows "RefreshUpdateState" until "100" or "-1". When no step comes for
// stallMs the update reads as stalled, and a step that still comes takes it
// on. state: {phase: 'idle' | 'running' | 'done' | 'failed' | 'stalled',
// percent, text, deviceKey}.
export class FirmwareUpdate {
    constructor(transport, {timers = globalThis, stallMs = FIRMWARE_STALL_MS} = {}) {
        Object.assign(this, {transport, timers, stallMs});
        this.state = {phase: 'idle', percent: null, text: '', deviceKey: ''};
        this.listeners = new Set();
        this.timer = null;
        watchFirmware(transport, (p) => {
            if (this.state.phase === 'running' || this.state.phase === 'stalled')
                this.step(p);
        });
    }

    // fn(state) now and at each change; returns the function that stops it.
    watch(fn) {
        this.listeners.add(fn);
        fn(this.state);
        return () => this.listeners.delete(fn);
    }

    get running() {
        return this.state.phase === 'running' || this.state.phase === 'stalled';
    }

    // Updates the device with the image file of the update folder; false
    // while another update runs.
    start(deviceKey, file) {
        if (this.running)
            return false;
        if (!this.transport.notify('ExecuteUpdateFirmware', {Version: deviceKey, FilePath: file})) {
            this.enter({phase: 'failed', percent: null, deviceKey,
                text: 'The update needs the program: this page runs outside it.'});
            return true;
        }
        this.enter({phase: 'running', percent: null, deviceKey, text: 'Starting the update…'});
        this.watchdog();
        return true;
    }

    step({percent, failed, finished}) {
        if (failed) {
            this.enter({...this.state, phase: 'failed', text: firmwareFailure(this.state.percent)});
        } else {
            this.enter({...this.state, phase: finished ? 'done' : 'running', percent,
                text: FIRMWARE_STEPS[percent] || `${percent} % done…`});
        }
        this.watchdog();
    }

    watchdog() {
        this.timers.clearTimeout(this.timer);
        this.timer = this.state.phase !== 'running' ? null : this.timers.setTimeout(() => this.enter({...this.state,
            phase: 'stalled', text: `No step was reported for ${this.stallMs / 1000} s: the update may have stopped. `
                + 'Keep the device plugged in; if nothing changes, plug it in again and look at its firmware version.'}),
        this.stallMs);
    }

    enter(state) {
        this.state = state;
        for (const fn of [...this.listeners])
            fn(state);
    }
}

// The downloads the program reports, by the path of their file, in the
// order they began: [{path, name, percent, received, total, complete}].
// A download is complete once the program says so: with a report of 100 of
// 100 bytes after one that had all its bytes (a download's last report
// while it runs may have them all before the file is done).
export class Downloads {
    constructor(transport) {
        this.byPath = new Map();
        this.listeners = new Set();
        watchDownloads(transport, ({path, percent, received, total, finished}) => {
            if (!path)
                return;
            const known = this.byPath.get(path);
            const done = known && received === 100 && total === 100 && (known.total === null || known.finished);
            this.byPath.set(path, done ? {...known, percent: 100, complete: true}
                : {path, name: path.split(/[\\/]/).pop(), percent, received, total, finished, complete: false});
            for (const fn of [...this.listeners])
                fn(this.list());
        });
    }

    list() {
        return [...this.byPath.values()];
    }

    // fn(list) now and at each report; returns the function that stops it.
    watch(fn) {
        this.listeners.add(fn);
        fn(this.list());
        return () => this.listeners.delete(fn);
    }
}

// A labelled progress bar: update({percent, failed, finished, text}); a
// percent of null shows work of unknown length.
export class ProgressBar {
    constructor(label) {
        this.element = document.createElement('div');
        this.element.className = 'progress';
        const name = document.createElement('span');
        name.className = 'progress-label';
        name.textContent = label;
        this.bar = document.createElement('progress');
        this.bar.max = 100;
        this.bar.setAttribute('aria-label', label);
        this.status = document.createElement('span');
        this.status.className = 'progress-status';
        this.status.setAttribute('role', 'status');
        this.element.append(name, this.bar, this.status);
    }

    update({percent, failed, finished, text}) {
        if (percent === null || percent === undefined)
            this.bar.removeAttribute('value');
        else
            this.bar.value = percent;
        this.element.dataset.state = failed ? 'failed' : finished ? 'done' : 'running';
        this.status.textContent = text || (failed ? 'Failed' : finished ? 'Done'
            : percent === null || percent === undefined ? 'Working…' : `${percent} %`);
    }
}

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

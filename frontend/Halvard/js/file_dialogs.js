// Commands that run one of the program's file dialogs ("SaveCommand",
// "LoadProfile", ...). The program answers once the user chose a file, and
// not at all when the dialog was cancelled, so the page cannot tell an open
// dialog from a cancelled one. A command therefore shows as waiting only as
// long as the dialog may still be open: it goes quiet (idle) a moment after
// the page's window gets the focus back without an answer (the dialog
// closed), when the user stops waiting, or after a long time-out. An answer
// that comes while it is quiet is still taken; a newer run replaces an
// older one, whose answer is then dropped.
export const WAITING = 'waiting';
export const IDLE = 'idle';

const GRACE_MS = 1500;
const TIMEOUT_MS = 10 * 60 * 1000;

export class DialogCommand {
    // transport: as transport.js makes it; timers: setTimeout/clearTimeout;
    // focus: the window whose 'focus' events say a dialog closed.
    constructor(transport, {timers = globalThis, focus = globalThis.window, graceMs = GRACE_MS,
        timeoutMs = TIMEOUT_MS} = {}) {
        Object.assign(this, {transport, timers, focus, graceMs, timeoutMs});
        this.state = IDLE;
        this.run = 0;
        this.grace = null;
        this.listeners = new Set();
        this.onFocus = () => {
            this.timers.clearTimeout(this.grace);
            this.grace = this.timers.setTimeout(() => this.stop(), this.graceMs);
        };
    }

    // fn(state) now and at each change between WAITING and IDLE.
    watch(fn) {
        this.listeners.add(fn);
        fn(this.state);
        return () => this.listeners.delete(fn);
    }

    // Sends the command; answered(text) when the program answers, failed(e)
    // with the RequestError of a failure answer or of a page outside the
    // program.
    start(funcName, members, {answered, failed}) {
        const run = ++this.run;
        this.enter(WAITING);
        this.transport.request(funcName, members, this.timeoutMs).then((text) => {
            if (run !== this.run)
                return;
            this.stop();
            answered(text);
        }, (e) => {
            if (run !== this.run)
                return;
            this.stop();
            if (e.reason !== 'timeout')
                failed(e);
        });
    }

    // Stops showing the command as waiting.
    stop() {
        this.timers.clearTimeout(this.grace);
        this.grace = null;
        this.enter(IDLE);
    }

    enter(state) {
        if (this.focus) {
            if (state === WAITING)
                this.focus.addEventListener('focus', this.onFocus);
            else
                this.focus.removeEventListener('focus', this.onFocus);
        }
        if (state === this.state)
            return;
        this.state = state;
        for (const fn of [...this.listeners])
            fn(state);
    }
}

// Why a save or a load failed, in words: the program could not write the
// file chosen or did not find a file of its own in it, or the page cannot
// reach the program.
export function failureText(e, saving) {
    if (e.reason !== 'failure')
        return e.message;
    return saving ? 'the program could not write the file' : 'the file is no macro or profile file of this program';
}

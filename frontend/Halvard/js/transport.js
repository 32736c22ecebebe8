// Requests to the program and its events, over the page interface it gives
// every page ("ClientRequest", "setMessageCallback"). A request that expects
// an answer has a time-out; a failure answer, a time-out or a missing page
// interface rejects with a RequestError whose message says so in words the
// page can show after a colon. The message names no command: the user never
// sees those names. The command and what the program said stay on the error.
const DEFAULT_TIMEOUT_MS = 15000;

export class RequestError extends Error {
    constructor(funcName, reason, detail) {
        super(reason === 'timeout' ? `the program did not answer within ${Math.round(detail / 1000)} s`
            : reason === 'unavailable' ? 'this page runs outside the program: it cannot reach the devices'
                : 'the program could not do it');
        this.funcName = funcName;
        this.reason = reason;
        this.detail = detail;
    }
}

// api: the object holding the page interface (the window); timers: where
// setTimeout and clearTimeout come from.
export function createTransport(api = globalThis, timers = globalThis) {
    // setMessageCallback keeps the first function given for a name, so the
    // transport registers each name once and hands events on from there.
    const listeners = new Map();

    const available = () => typeof api.ClientRequest === 'function';

    function send(funcName, members, callbacks) {
        api.ClientRequest(Object.assign({request: JSON.stringify(Object.assign({FuncName: funcName}, members))},
            callbacks));
    }

    return {
        available,

        // The answer text of a command that answers.
        request(funcName, members = {}, timeoutMs = DEFAULT_TIMEOUT_MS) {
            return new Promise((resolve, reject) => {
                if (!available()) {
                    reject(new RequestError(funcName, 'unavailable'));
                    return;
                }
                let settled = false;
                const settle = (fn, value) => {
                    if (settled)
                        return;
                    settled = true;
                    timers.clearTimeout(timer);
                    fn(value);
                };
                const timer = timers.setTimeout(() => settle(reject, new RequestError(funcName, 'timeout', timeoutMs)),
                    timeoutMs);
                try {
                    send(funcName, members, {
                        onSuccess: (text) => settle(resolve, String(text)),
                        onFailure: (code, text) => settle(reject, new RequestError(funcName, 'failure', text)),
                    });
                } catch (e) {
                    settle(reject, new RequestError(funcName, 'failure', e.message));
                }
            });
        },

        // A command that never answers; false when it could not be sent.
        notify(funcName, members = {}) {
            if (!available())
                return false;
            send(funcName, members, {});
            return true;
        },

        // Moves the window the page is shown in (a pop-up window, else the
        // main window) by dx, dy pixels.
        moveWindow(dx, dy) {
            if (available())
                api.ClientRequest({request: `MoveWindow:${Math.round(dx)},${Math.round(dy)},0,0`});
        },

        // Minimises the window the page is shown in. The program knows the
        // request by its exact text, which gets no answer.
        minimiseWindow() {
            if (available())
                api.ClientRequest({request: '{"FuncName":"MinisizeWindow"}'});
        },

        // Calls fn(args) for each event of that name; returns the function
        // that stops it.
        on(name, fn) {
            if (!listeners.has(name)) {
                listeners.set(name, new Set());
                if (typeof api.setMessageCallback === 'function') {
                    api.setMessageCallback(name, (args) => {
                        for (const listener of [...listeners.get(name)]) {
                            try {
                                listener(Array.isArray(args) ? args : [args]);
                            } catch (e) {
                                console.error(e);
                            }
                        }
                    });
                }
            }
            listeners.get(name).add(fn);
            return () => listeners.get(name).delete(fn);
        },
    };
}

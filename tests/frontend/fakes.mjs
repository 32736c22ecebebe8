// A page interface and timers under the test's control.

// The program's side of "ClientRequest" and "setMessageCallback": records
// requests; answer(i, text) / fail(i, text) answer request i; emit(name,
// args) sends an event.
export function fakePageApi() {
    const api = {
        requests: [],
        registered: [],
        callbacks: {},
        ClientRequest(query) {
            api.requests.push(query);
        },
        setMessageCallback(name, fn) {
            api.registered.push(name);
            if (!(name in api.callbacks))
                api.callbacks[name] = fn;
        },
        sent: () => api.requests.map((q) => q.request),
        answer: (i, text) => api.requests[i].onSuccess(text),
        fail: (i, text) => api.requests[i].onFailure(0, text),
        emit: (name, args) => api.callbacks[name](args),
    };
    return api;
}

// setTimeout/clearTimeout that run only when the test moves time on.
export function fakeTimers() {
    let now = 0;
    let next = 1;
    const due = new Map();
    return {
        setTimeout(fn, ms) {
            due.set(next, {at: now + ms, fn});
            return next++;
        },
        clearTimeout(id) {
            due.delete(id);
        },
        advance(ms) {
            now += ms;
            for (const [id, t] of [...due].sort((a, b) => a[1].at - b[1].at)) {
                if (t.at <= now) {
                    due.delete(id);
                    t.fn();
                }
            }
        },
    };
}

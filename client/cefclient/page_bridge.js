// The page side of the native bridge, injected at document creation into the
// main world of every frame.
//
// Page API in every frame:
//   ClientRequest({request, onSuccess, onFailure, persistent}) -> id
//   cefQueryCancel(id)
//   setMessageCallback(name, fn)
//
// Only the top frame has a channel to the native side. Sub-frames relay to it
// with postMessage; the top frame names each document it hears from by a
// frame id of its own (0 is itself), and answers and events go back the same
// way. The native side decides what a frame may do and which registration
// for an event name is in force; this script only carries messages and tells
// the native side when a document has gone.
//
// A frame's own notice that it goes (pagehide) cannot be relied on: a removed
// frame's notice arrives after it left the page, a crashed one sends none. So
// before the top frame passes anything on, it looks whether each document it
// knows is still there, and reports those that are not.
(function () {
    'use strict';
    if (window.__ravelinBridge)
        return;
    var TAG = 'ravelin-bridge';
    var isTop = window === window.top;
    // Names this document; its messages carry it, so that the top frame can
    // tell the documents a frame shows apart.
    var doc = (function () {
        var bytes = new Uint32Array(4);
        crypto.getRandomValues(bytes);
        return Array.prototype.join.call(bytes, '-');
    })();

    // ---- this document's own state
    var queries = new Map();  // id -> {onSuccess, onFailure, persistent}
    var nextQueryId = 1;
    var callbacks = {};    // registration number -> function
    var nextRegistration = 1;

    function answered(id, ok, code, text) {
        var q = queries.get(id);
        if (!q)
            return;
        if (!q.persistent)
            queries.delete(id);
        try {
            if (ok) {
                if (typeof q.onSuccess === 'function')
                    q.onSuccess(text);
            } else if (typeof q.onFailure === 'function') {
                q.onFailure(code, text);
            }
        } catch (e) {
            console.error(e);
        }
    }

    function runCallback(registration, args) {
        var fn = callbacks[registration];
        if (typeof fn !== 'function')
            return;
        try {
            fn(args);
        } catch (e) {
            // A throwing page function is the page's own affair.
        }
    }

    // ---- transport of this document
    var send;
    if (isTop) {
        var native = null;
        var backlog = [];
        var frames = new Map();   // sub-frame WindowProxy -> {id, doc, origin, readable}
        var nextFrameId = 1;

        var sendNative = function (msg) {
            if (!native) {
                backlog.push(msg);
                return;
            }
            if (msg.kind === 'query') {
                // A success answered at once comes back as the reply; any
                // other answer comes later as a signal.
                var reply = function (text) {
                    if (text !== null)
                        onAnswer(msg.frame, msg.id, true, 0, text);
                };
                if (msg.frame === 0)
                    native.query(msg.id, msg.request, reply);
                else
                    native.frameQuery(msg.frame, msg.id, msg.request, msg.origin, reply);
                return;
            }
            // A property write, not a method call: no reply comes back.
            native.inbox = msg;
        };

        var isDescendant = function (win) {
            var stack = [window];
            while (stack.length) {
                var w = stack.pop();
                var n = 0;
                try {
                    n = w.frames.length;
                } catch (e) {
                }
                for (var i = 0; i < n; ++i) {
                    if (w.frames[i] === win)
                        return true;
                    stack.push(w.frames[i]);
                }
            }
            return false;
        };

        // The token of the document a frame shows now; undefined when its
        // origin keeps us out.
        var documentOf = function (win) {
            try {
                return win.__ravelinBridge;
            } catch (e) {
                return undefined;
            }
        };

        var forget = function (win, info) {
            frames.delete(win);
            sendNative({kind: 'gone', frame: info.id});
        };

        // Reports every known document that left the page or was replaced.
        // Documents of another origin cannot be looked into: they count as
        // gone only once their frame leaves (the native side gives them
        // nothing either way).
        var sweep = function () {
            if (frames.size === 0)
                return;
            frames.forEach(function (info, win) {
                if (!isDescendant(win) || (info.readable && documentOf(win) !== info.doc))
                    forget(win, info);
            });
        };

        var frameById = function (id) {
            var found = null;
            frames.forEach(function (info, win) {
                if (info.id === id)
                    found = [win, info];
            });
            return found;
        };

        var postToFrame = function (id, msg) {
            var f = frameById(id);
            if (!f)
                return;
            msg.tag = TAG;
            msg.doc = f[1].doc;
            try {
                // The origin the document spoke from: another document that
                // has taken its place elsewhere receives nothing.
                f[0].postMessage(msg, f[1].origin && f[1].origin !== 'null' ? f[1].origin : '*');
            } catch (e) {
            }
        };

        window.addEventListener('message', function (event) {
            var msg = event.data;
            var win = event.source;
            if (!msg || msg.tag !== TAG || win === window || typeof msg.doc !== 'string' || !isDescendant(win))
                return;
            var current = documentOf(win);
            if (current !== undefined && current !== msg.doc)
                return;  // from a document that has already gone
            sweep();
            var info = frames.get(win);
            if (info && info.doc !== msg.doc) {
                forget(win, info);
                info = null;
            }
            if (!info) {
                if (msg.kind === 'gone')
                    return;
                info = {id: nextFrameId++, doc: msg.doc, origin: event.origin, readable: current !== undefined};
                frames.set(win, info);
            }
            if (msg.kind === 'gone') {
                forget(win, info);
                return;
            }
            forward(info.id, info.origin, msg);
        });

        var forward = function (frameId, origin, msg) {
            var out = {kind: msg.kind, frame: frameId};
            if (frameId !== 0)
                out.origin = origin;
            if (msg.kind === 'query') {
                out.id = msg.id;
                out.request = String(msg.request);
            } else if (msg.kind === 'cancel') {
                out.id = msg.id;
            } else if (msg.kind === 'register') {
                out.name = String(msg.name);
                out.registration = msg.registration;
            } else if (msg.kind === 'loadEnd') {
                out.url = String(msg.url);
            } else if (msg.kind !== 'gone') {
                return;
            }
            sendNative(out);
        };

        var onAnswer = function (frameId, queryId, ok, code, text) {
            if (frameId === 0)
                answered(queryId, ok, code, text);
            else
                postToFrame(frameId, {kind: 'answer', id: queryId, ok: ok, code: code, text: text});
        };

        // One event delivered through one frame runs the registered function
        // once, in the document that registered it.
        var onEvent = function (throughFrame, ownerFrame, registration, name, args) {
            sweep();
            if (registration <= 0 || (throughFrame !== 0 && !frameById(throughFrame)))
                return;
            if (ownerFrame === 0)
                runCallback(registration, args);
            else
                postToFrame(ownerFrame, {kind: 'event', registration: registration, args: args});
        };

        send = function (msg) {
            sweep();
            forward(0, '', msg);
        };

        if (typeof qt !== 'undefined' && qt.webChannelTransport && typeof QWebChannel === 'function') {
            // The channel tells the native side each time it is ready for
            // property updates, and from then on the native side looks for
            // changed properties every 50 ms for as long as the page lives,
            // waking the idle program twenty times a second. The bridge has
            // no property for the page to read, so that notice is kept back.
            var wire = qt.webChannelTransport;
            var readyNotice = JSON.stringify({type: QWebChannelMessageTypes.idle});
            var transport = {
                send: function (data) {
                    if (data !== readyNotice)
                        wire.send(data);
                }
            };
            wire.onmessage = function (message) {
                transport.onmessage(message);
            };
            new QWebChannel(transport, function (channel) {
                var bridge = channel.objects.ravelinBridge;
                if (!bridge)
                    return;
                bridge.answered.connect(function (frameId, queryId, text) {
                    onAnswer(frameId, queryId, true, 0, text);
                });
                bridge.failed.connect(function (frameId, queryId, code, text) {
                    onAnswer(frameId, queryId, false, code, text);
                });
                bridge.pageEvent.connect(onEvent);
                bridge.inbox = {kind: 'attach', frame: 0};
                native = bridge;
                var pending = backlog;
                backlog = [];
                pending.forEach(sendNative);
            });
        }
    } else {
        send = function (msg) {
            msg.tag = TAG;
            msg.doc = doc;
            window.top.postMessage(msg, '*');
        };
        window.addEventListener('message', function (event) {
            var msg = event.data;
            if (!msg || msg.tag !== TAG || event.source !== window.top || msg.doc !== doc)
                return;
            if (msg.kind === 'answer')
                answered(msg.id, msg.ok, msg.code, msg.text);
            else if (msg.kind === 'event')
                runCallback(msg.registration, msg.args);
        });
    }

    // ---- page API
    function ClientRequest(query) {
        if (!query || typeof query !== 'object' || typeof query.request !== 'string')
            throw new TypeError('ClientRequest: invalid arguments');
        var id = nextQueryId++;
        queries.set(id, {onSuccess: query.onSuccess, onFailure: query.onFailure, persistent: !!query.persistent});
        send({kind: 'query', id: id, request: query.request, persistent: !!query.persistent});
        return id;
    }

    function cefQueryCancel(id) {
        if (!queries.delete(Number(id)))
            return;
        send({kind: 'cancel', id: id});
    }

    // Every call is a registration of its own: whether it is the one in
    // force for its name is the native side's to say.
    function setMessageCallback(name, fn) {
        if (arguments.length !== 2 || typeof name !== 'string' || typeof fn !== 'function')
            return undefined;
        var registration = nextRegistration++;
        callbacks[registration] = fn;
        send({kind: 'register', name: name, registration: registration});
        return undefined;
    }

    Object.defineProperty(window, '__ravelinBridge', {value: doc});
    window.ClientRequest = ClientRequest;
    window.cefQueryCancel = cefQueryCancel;
    window.setMessageCallback = setMessageCallback;

    window.addEventListener('load', function () {
        send({kind: 'loadEnd', url: location.href});
    });
    window.addEventListener('pagehide', function () {
        send({kind: 'gone'});
    });
})();

// The page side of the native bridge, injected at document creation into the
// main world of every frame.
//
// Page API in every frame:
//   ClientRequest({request, onSuccess, onFailure, persistent}) -> id
//   cefQueryCancel(id)
//   setMessageCallback(name, fn)
//
// Only the top frame has a channel to the native side. Sub-frames relay to it
// with postMessage; the top frame tells them apart by event.source, answers
// and events go back the same way. Page functions are registered per page
// (top frame and all its sub-frames together): the first registration for a
// name wins until the frame that made it goes away.
(function () {
    'use strict';
    if (window.__ravelinBridge)
        return;
    var TAG = 'ravelin-bridge';
    var isTop = window === window.top;
    var accepted = ['mouseMove', 'DevicesChanged', 'OnDeviceData', 'OnNotifySaveXml', 'HotKeyMsg',
        'OnRGBMusicData', 'OnBrowserMsg', 'RefreshDownState', 'RefreshUpdateState'];

    // ---- this frame's own state
    var queries = {};      // id -> {onSuccess, onFailure, persistent}
    var nextQueryId = 1;
    var callbacks = {};    // event name -> function registered in this frame

    function answered(id, ok, code, text) {
        var q = queries[id];
        if (!q)
            return;
        if (!q.persistent)
            delete queries[id];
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

    function runCallback(name, args) {
        var fn = callbacks[name];
        if (typeof fn !== 'function')
            return;
        try {
            fn(args);
        } catch (e) {
            // A throwing page function is the page's own affair.
        }
    }

    // ---- transport of this frame
    var send;
    if (isTop) {
        var native = null;
        var backlog = [];
        var frames = new Map();   // sub-frame WindowProxy -> {id, origin}
        var nextFrameId = 1;
        var registry = {};        // event name -> id of the frame whose function runs

        var sendNative = function (frameId, origin, msg) {
            if (!native) {
                backlog.push([frameId, origin, msg]);
                return;
            }
            // A property write, not a method call: no reply comes back.
            native.inbox = {kind: msg.kind, frame: frameId, id: msg.id || 0, request: msg.request || '',
                persistent: !!msg.persistent, origin: origin || '', url: msg.url || ''};
        };

        var frameWindow = function (id) {
            var found = null;
            frames.forEach(function (info, win) {
                if (info.id === id)
                    found = [win, info];
            });
            return found;
        };

        var postToFrame = function (id, msg) {
            var f = frameWindow(id);
            if (!f)
                return;
            msg.tag = TAG;
            try {
                // The frame's origin as it last spoke to us: a frame that has
                // since navigated elsewhere receives nothing.
                f[0].postMessage(msg, f[1].origin && f[1].origin !== 'null' ? f[1].origin : '*');
            } catch (e) {
            }
        };

        var handle = function (frameId, origin, msg) {
            if (msg.kind === 'register') {
                if (!Object.prototype.hasOwnProperty.call(registry, msg.name))
                    registry[msg.name] = frameId;
                return;
            }
            if (msg.kind === 'gone') {
                Object.keys(registry).forEach(function (name) {
                    if (registry[name] === frameId)
                        delete registry[name];
                });
            }
            sendNative(frameId, origin, msg);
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

        window.addEventListener('message', function (event) {
            var msg = event.data;
            if (!msg || msg.tag !== TAG || event.source === window || !isDescendant(event.source))
                return;
            var info = frames.get(event.source);
            if (!info) {
                info = {id: nextFrameId++, origin: event.origin};
                frames.set(event.source, info);
            }
            info.origin = event.origin;
            handle(info.id, event.origin, msg);
        });

        var onAnswer = function (frameId, queryId, ok, code, text) {
            if (frameId === 0)
                answered(queryId, ok, code, text);
            else
                postToFrame(frameId, {kind: 'answer', id: queryId, ok: ok, code: code, text: text});
        };

        // One event delivered through one frame runs the page's function for
        // that name once, in the frame that registered it.
        var onEvent = function (frameId, name, args) {
            if (accepted.indexOf(name) < 0 || !Object.prototype.hasOwnProperty.call(registry, name))
                return;
            var owner = registry[name];
            if (owner === 0)
                runCallback(name, args);
            else
                postToFrame(owner, {kind: 'event', name: name, args: args});
        };

        send = function (msg) {
            handle(0, location.origin, msg);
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
                bridge.answer.connect(onAnswer);
                bridge.pageEvent.connect(onEvent);
                bridge.inbox = {kind: 'attach', frame: 0};
                native = bridge;
                var pending = backlog;
                backlog = [];
                pending.forEach(function (p) {
                    sendNative(p[0], p[1], p[2]);
                });
            });
        }
    } else {
        send = function (msg) {
            msg.tag = TAG;
            window.top.postMessage(msg, '*');
        };
        window.addEventListener('message', function (event) {
            var msg = event.data;
            if (!msg || msg.tag !== TAG || event.source !== window.top)
                return;
            if (msg.kind === 'answer')
                answered(msg.id, msg.ok, msg.code, msg.text);
            else if (msg.kind === 'event')
                runCallback(msg.name, msg.args);
        });
    }

    // ---- page API
    function ClientRequest(query) {
        if (!query || typeof query !== 'object' || typeof query.request !== 'string')
            throw new TypeError('ClientRequest: invalid arguments');
        var id = nextQueryId++;
        queries[id] = {onSuccess: query.onSuccess, onFailure: query.onFailure, persistent: !!query.persistent};
        send({kind: 'query', id: id, request: query.request, persistent: !!query.persistent});
        return id;
    }

    function cefQueryCancel(id) {
        if (!Object.prototype.hasOwnProperty.call(queries, id))
            return;
        delete queries[id];
        send({kind: 'cancel', id: id});
    }

    function setMessageCallback(name, fn) {
        if (arguments.length !== 2 || typeof name !== 'string' || typeof fn !== 'function')
            return undefined;
        if (!Object.prototype.hasOwnProperty.call(callbacks, name)) {
            callbacks[name] = fn;
            send({kind: 'register', name: name});
        }
        return undefined;
    }

    Object.defineProperty(window, '__ravelinBridge', {value: true});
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

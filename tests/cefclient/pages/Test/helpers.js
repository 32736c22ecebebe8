// Shared by the test pages: everything they see lands in the top frame's log.
if (window === window.top && !window.__log)
    window.__log = [];

function log(text) {
    window.top.__log.push(text);
}

function ask(who, request) {
    return ClientRequest({
        request: request,
        onSuccess: function (text) { log(who + ':ok:' + text); },
        onFailure: function (code, text) { log(who + ':fail:' + code + ':' + text); }
    });
}

function probe(url) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'arraybuffer';
    xhr.onload = function () {
        log('xhr:' + url + ':' + xhr.getResponseHeader('Content-Type') + ':' + xhr.response.byteLength);
    };
    xhr.onerror = function () { log('xhr:' + url + ':error'); };
    xhr.send();
}

// Pages of another origin report what they saw through plain messages.
if (window === window.top) {
    window.addEventListener('message', function (event) {
        if (event.data && typeof event.data.foreignLog === 'string')
            log(event.data.foreignLog);
    });
}

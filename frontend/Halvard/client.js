// The device list page: lists the attached devices, shows each record, and
// sends a lighting colour to devices whose model template has lighting.
(function () {
    'use strict';

    var models = {};  // device Version -> model template name

    function request(funcName, members) {
        return new Promise(function (resolve, reject) {
            var body = Object.assign({FuncName: funcName}, members || {});
            ClientRequest({
                request: JSON.stringify(body),
                onSuccess: resolve,
                onFailure: function (code, text) { reject(new Error(text)); }
            });
        });
    }

    // Commands without an answer: sent, never awaited.
    function notify(funcName, members) {
        ClientRequest({request: JSON.stringify(Object.assign({FuncName: funcName}, members || {}))});
    }

    function loadModels() {
        return new Promise(function (resolve) {
            var xhr = new XMLHttpRequest();
            xhr.open('GET', 'models.json');
            xhr.onload = function () {
                try { models = JSON.parse(xhr.responseText) || {}; } catch (e) { models = {}; }
                resolve();
            };
            xhr.onerror = function () { resolve(); };
            xhr.send();
        });
    }

    function setStatus(text) { document.getElementById('status').textContent = text; }

    function modelFor(record) {
        var version = record.Version || '';
        return models[version] || models[version.toLowerCase()] || '';
    }

    // The template's lighting as a "set" request for this device: the
    // default mode with its colour key.
    function lightingRequest(templateText, deviceKey, rgb) {
        var doc = new DOMParser().parseFromString(templateText, 'application/xml');
        var light = doc.querySelector('configuration > light');
        var mode = light && light.querySelector('mode[name="Default"]');
        var colour = mode && mode.querySelector('key[name="LightRGB"]');
        if (!colour)
            return '';
        var out = document.implementation.createDocument(null, 'configuration', null);
        var root = out.documentElement;
        root.setAttribute('Ver', doc.documentElement.getAttribute('Ver') || '');
        root.setAttribute('name', 'Ravelin');
        var usbId = out.createElement('key');
        usbId.setAttribute('name', 'UsbId');
        usbId.setAttribute('value', deviceKey);
        root.appendChild(usbId);
        var outLight = out.createElement('light');
        ['value', 'index', 'length'].forEach(function (a) { outLight.setAttribute(a, light.getAttribute(a) || ''); });
        var outMode = out.createElement('mode');
        ['index', 'name', 'length'].forEach(function (a) { outMode.setAttribute(a, mode.getAttribute(a) || ''); });
        outMode.setAttribute('action', 'set');
        var outColour = out.createElement('key');
        ['name', 'index', 'length'].forEach(function (a) { outColour.setAttribute(a, colour.getAttribute(a) || ''); });
        outColour.setAttribute('value', rgb);
        outColour.setAttribute('action', 'set');
        outMode.appendChild(outColour);
        outLight.appendChild(outMode);
        root.appendChild(outLight);
        return new XMLSerializer().serializeToString(out);
    }

    function showLighting(card, record) {
        var model = modelFor(record);
        if (!model)
            return;
        request('GetLocalConf', {Name: model}).then(function (templateText) {
            if (!lightingRequest(templateText, record.Version, '000000'))
                return;
            var box = card.querySelector('.lighting');
            box.hidden = false;
            card.querySelector('.model').textContent = 'template ' + model;
            card.querySelector('.apply').addEventListener('click', function () {
                var rgb = card.querySelector('.colour').value.replace('#', '');
                notify('NoticeModify', {XmlConfigStr: lightingRequest(templateText, record.Version, rgb)});
            });
        }, function () {});
    }

    function render(records) {
        var list = document.getElementById('devices');
        list.textContent = '';
        var template = document.getElementById('deviceCard');
        records.forEach(function (record) {
            var card = template.content.firstElementChild.cloneNode(true);
            card.dataset.version = record.Version || '';
            card.querySelector('.name').textContent = record.Version || '(no id)';
            var fields = card.querySelector('.fields');
            Object.keys(record).sort().forEach(function (key) {
                var dt = document.createElement('dt');
                dt.textContent = key;
                var dd = document.createElement('dd');
                dd.textContent = record[key];
                fields.appendChild(dt);
                fields.appendChild(dd);
            });
            list.appendChild(card);
            showLighting(card, record);
        });
        setStatus(records.length === 1 ? '1 device' : records.length + ' devices');
    }

    function refresh() {
        setStatus('Looking for devices…');
        return request('GetDevicesList').then(function (text) {
            var records = [];
            try { records = JSON.parse(text); } catch (e) { records = []; }
            render(Array.isArray(records) ? records : []);
        }, function (e) { setStatus('Device list failed: ' + e.message); });
    }

    function showAnswer(args) {
        var item = document.createElement('li');
        item.textContent = String(args[0]);
        var answers = document.getElementById('answerList');
        answers.insertBefore(item, answers.firstChild);
        while (answers.children.length > 20)
            answers.removeChild(answers.lastChild);
    }

    setMessageCallback('DevicesChanged', function () { refresh(); });
    setMessageCallback('OnNotifySaveXml', showAnswer);
    document.getElementById('refresh').addEventListener('click', refresh);
    loadModels().then(refresh);
})();

// The attached devices as the page shows them: each record of
// "GetDevicesList" with its name, model, engine family, template and, when
// no section can configure it, why not. Compiled-in files ("GetLocalConf")
// are asked for once per page.
import {modelOf} from './catalog.js';
import {ConfigDocument, withoutActionMarks} from './document.js';
import {KeyCodeList, KeyTable} from './keytable.js';
import {configurable} from './sections/index.js';

const LIST_TIMEOUT_MS = 30000;  // a device scan takes a second and more

// Why there is no device list, by the request's failure, in a sentence.
const LIST_FAILURES = {
    timeout: 'The device list did not arrive.',
    failure: 'The program could not list the devices.',
    unavailable: 'This page runs outside the program: it cannot reach the devices.',
};
const LIST_UNREADABLE = 'The device list from the program does not read.';

export function sameKey(a, b) {
    return String(a).toUpperCase() === String(b).toUpperCase();
}

export function connectionText(record) {
    if (!('ConnectStatus' in record))
        return '';
    return record.ConnectStatus === '1' ? 'Connected' : 'Not connected';
}

// How the device's engine confirms a written request of that kind
// ('setting', or one the family's traits name): ChangeTracker.send's confirm
// and echo.
export function confirmation(device, kind, text) {
    const traits = device.traits;
    if (traits.confirms === 'none' || traits.unanswered.includes(kind))
        return {confirm: 'none'};
    return {confirm: 'echo', echo: traits.confirms === 'reply' ? withoutActionMarks(text) : text};
}

export class DeviceSource {
    constructor(transport) {
        this.transport = transport;
        this.files = new Map();
    }

    // The text of a compiled-in file; '' when the program has none.
    file(name) {
        if (!this.files.has(name)) {
            this.files.set(name, this.transport.request('GetLocalConf', {Name: name}).catch((e) => {
                this.files.delete(name);
                throw e;
            }));
        }
        return this.files.get(name);
    }

    // The table as a family's engine reads it: functionCode names the column
    // of a function's code ("Code" or "vkCode").
    async keyTable(version, functionCode = 'Code') {
        const text = await this.file(version);
        if (!text)
            throw new Error(`the program has no key table ${version}`);
        return KeyTable.parse(text, functionCode);
    }

    async keyCodeList() {
        const text = await this.file('Define');
        if (!text)
            throw new Error('the program has no key-code list');
        return KeyCodeList.parse(text);
    }

    // The devices attached now (the program scans for them); throws an Error
    // that says why in a sentence when there is no list.
    async list() {
        let records;
        try {
            records = JSON.parse(await this.transport.request('GetDevicesList', {}, LIST_TIMEOUT_MS));
        } catch (e) {
            throw new Error(LIST_FAILURES[e.reason] || LIST_UNREADABLE);
        }
        if (!Array.isArray(records))
            throw new Error(LIST_UNREADABLE);
        return Promise.all(records.map((r) => this.describe(r)));
    }

    async describe(record) {
        const key = String(record.Version || '');
        const entry = modelOf(key);
        const generic = /^[0-9A-F]{8}$/i.test(key) ? `USB device ${key.slice(0, 4)}:${key.slice(4)}` : key || 'Unknown device';
        const device = {key, record, name: entry ? entry.model : generic, model: entry ? entry.model : '',
            family: entry ? entry.family : '', keyTable: entry ? entry.keyTable : '', traits: entry ? entry.traits : null,
            kind: '', template: '', problem: ''};
        if (!entry) {
            device.problem = 'This device is not one the configurator knows.';
            return device;
        }
        try {
            device.template = await this.file(entry.model);
            if (!device.template)
                device.problem = `The program has no settings template for the ${entry.model}.`;
            else
                device.kind = ConfigDocument.parse(device.template).kind;
        } catch (e) {
            device.template = '';
            device.problem = `The settings template of the ${entry.model} cannot be read: ${e.message}`;
        }
        if (device.template && !configurable(device.family))
            device.problem = `This version of the configurator cannot change the settings of the ${entry.model} yet.`;
        return device;
    }
}

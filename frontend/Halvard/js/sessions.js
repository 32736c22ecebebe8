// The page's working copy of each device's settings, and its macro library,
// kept in the page's local storage: most settings cannot be read back from a
// device, so what the user last set is what the page shows next time, and
// the quick settings window works on the same values as the main window.
import {ConfigDocument} from './document.js';

const PREFIX = 'ravelin.device.';
const MACROS = 'ravelin.macros';

function openStorage(storage) {
    try {
        return storage || globalThis.localStorage || null;
    } catch (e) {
        return null;  // storage switched off: the copies live as long as the page
    }
}

export class Sessions {
    constructor(storage) {
        this.storage = openStorage(storage);
        this.cache = new Map();  // device key (upper case) -> {model, pristine, doc}
        this.listeners = new Set();
        if (typeof window !== 'undefined') {
            // Another window of the program changed a copy: the session
            // takes it over in place.
            window.addEventListener('storage', (e) => {
                if (e.key && e.key.startsWith(PREFIX)) {
                    const key = e.key.slice(PREFIX.length);
                    const session = this.cache.get(key);
                    const doc = session && this.kept(key, session.model);
                    if (doc) {
                        doc.setDeviceKey(session.deviceKey);
                        session.doc = doc;
                    }
                    for (const fn of [...this.listeners])
                        fn(key);
                } else if (e.key === MACROS) {
                    for (const fn of [...this.listeners])
                        fn(null);
                }
            });
        }
    }

    // fn(device key in upper case) when another window changed a device's
    // copy, fn(null) when it changed the macro library.
    onOutsideChange(fn) {
        this.listeners.add(fn);
        return () => this.listeners.delete(fn);
    }

    // {pristine, doc} of a device: the template as the model has it, and the
    // working copy (the one kept, or a fresh one from the template) that
    // names the device by its key. Throws DocumentError for a template that
    // does not read.
    get(deviceKey, model, templateText) {
        const key = deviceKey.toUpperCase();
        const cached = this.cache.get(key);
        if (cached && cached.model === model)
            return cached;
        const pristine = ConfigDocument.parse(templateText);
        const doc = this.kept(key, model) || pristine.clone();
        doc.setDeviceKey(deviceKey);
        const session = {deviceKey, model, pristine, doc};
        this.cache.set(key, session);
        return session;
    }

    // The kept working copy of a device of this model, or null.
    kept(key, model) {
        const kept = this.read(PREFIX + key);
        if (!kept || kept.model !== model)
            return null;
        try {
            return ConfigDocument.parse(kept.text);
        } catch (e) {
            return null;
        }
    }

    // Keeps a device's working copy; replace gives it a new one.
    save(deviceKey, replace) {
        const key = deviceKey.toUpperCase();
        const session = this.cache.get(key);
        if (!session)
            return;
        if (replace) {
            session.doc = replace;
            session.doc.setDeviceKey(deviceKey);
        }
        this.write(PREFIX + key, {model: session.model, text: session.doc.toText()});
    }

    loadMacros(library) {
        const kept = this.read(MACROS);
        if (!kept)
            return;
        try {
            library.load(kept);
        } catch (e) {
            console.warn(`the kept macro library does not read: ${e.message}`);
        }
    }

    saveMacros(library) {
        this.write(MACROS, library.toJSON());
    }

    read(name) {
        try {
            const text = this.storage && this.storage.getItem(name);
            return text ? JSON.parse(text) : null;
        } catch (e) {
            return null;
        }
    }

    write(name, value) {
        try {
            if (this.storage)
                this.storage.setItem(name, JSON.stringify(value));
        } catch (e) {
            console.warn(`cannot keep ${name}: ${e.message}`);
        }
    }
}

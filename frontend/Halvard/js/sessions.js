// The page's working copy of each device's settings, and its macro library,
// kept in the page's local storage: most settings cannot be read back from a
// device, so what the user last set is what the page shows next time, and
// the quick settings window works on the same values as the main window.
// A device whose settings differ by profile (the PZO mice's buttons) has a
// copy for each profile the user chose; the working copy is the one of the
// profile chosen last.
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
        this.cache = new Map();  // device key (upper case) -> {model, pristine, doc, profiles}
        this.listeners = new Set();
        if (typeof window !== 'undefined') {
            // Another window of the program changed a copy: the session
            // takes it over in place.
            window.addEventListener('storage', (e) => {
                if (e.key && e.key.startsWith(PREFIX)) {
                    const key = e.key.slice(PREFIX.length);
                    const session = this.cache.get(key);
                    const kept = session && this.kept(key, session.model);
                    if (kept) {
                        Object.assign(session, kept);
                        session.doc.setDeviceKey(session.deviceKey);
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
        const session = {deviceKey, model, pristine, doc: pristine.clone(), profiles: new Map()};
        Object.assign(session, this.kept(key, model) || {});
        session.doc.setDeviceKey(deviceKey);
        this.cache.set(key, session);
        return session;
    }

    // Makes the copy of that profile (1..count) the working copy of a
    // device, from the template when there is none yet, and keeps the one
    // it replaces. Throws DocumentError for a profile the device lacks.
    useProfile(deviceKey, profile, count) {
        const session = this.cache.get(deviceKey.toUpperCase());
        const current = session.doc.profile();
        if (profile === current)
            return;
        const next = session.profiles.get(profile) || session.pristine.clone();
        next.setProfile(profile, count);
        next.setDeviceKey(session.deviceKey);
        session.profiles.delete(profile);
        session.profiles.set(current, session.doc);
        session.doc = next;
        this.save(deviceKey);
    }

    // Every copy of a device's settings the page keeps, of the devices
    // opened since the page started and of those kept from before:
    // [{deviceKey, model, doc, profile}], a device that keeps its buttons
    // per profile once for each profile's copy, profile naming it (null for
    // a device with one copy).
    documents() {
        const out = [];
        const add = (deviceKey, model, doc, profiles) => {
            for (const copy of [doc, ...profiles.values()])
                out.push({deviceKey, model, doc: copy, profile: profiles.size ? copy.profile() : null});
        };
        for (const session of this.cache.values())
            add(session.deviceKey, session.model, session.doc, session.profiles);
        for (const key of this.keptKeys()) {
            const stored = this.cache.has(key) ? null : this.read(PREFIX + key);
            const kept = stored && this.kept(key, stored.model, stored);
            if (kept)
                add(key, stored.model, kept.doc, kept.profiles);
        }
        return out;
    }

    // The device keys (upper case) of the copies in storage.
    keptKeys() {
        const keys = [];
        try {
            for (let i = 0; this.storage && typeof this.storage.key === 'function' && i < this.storage.length; ++i) {
                const name = this.storage.key(i);
                if (name && name.startsWith(PREFIX))
                    keys.push(name.slice(PREFIX.length));
            }
        } catch (e) {
            // storage switched off meanwhile: what the cache holds
        }
        return keys;
    }

    // {doc, profiles} kept for a device of this model, or null; kept: what
    // storage holds for it, where the caller has read it already.
    kept(key, model, kept = this.read(PREFIX + key)) {
        if (!kept || kept.model !== model)
            return null;
        try {
            const profiles = new Map(Object.entries(kept.profiles || {})
                .map(([profile, text]) => [Number(profile), ConfigDocument.parse(text)]));
            return {doc: ConfigDocument.parse(kept.text), profiles};
        } catch (e) {
            return null;
        }
    }

    // Keeps a device's working copy; replace gives it a new one, in place of
    // the copies of every profile (as after a reset).
    save(deviceKey, replace) {
        const key = deviceKey.toUpperCase();
        const session = this.cache.get(key);
        if (!session)
            return;
        if (replace) {
            session.doc = replace;
            session.doc.setDeviceKey(deviceKey);
            session.profiles.clear();
        }
        const profiles = Object.fromEntries([...session.profiles].map(([profile, doc]) => [profile, doc.toText()]));
        this.write(PREFIX + key, {model: session.model, text: session.doc.toText(), profiles});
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

// The text of a profile file: one device's working configuration, in the
// page's JSON form
//   {"name": "T456", "model": "T456", "configuration": "<configuration …>"}
// name: what the profile is called (the program proposes it as the file's
// name); model: the model whose template the configuration is a copy of;
// configuration: the working copy of the template as XML text, as the page
// keeps it. A profile loads only into a device of the same model.
import {ConfigDocument, DocumentError} from './document.js';

export class ProfileError extends Error {}

export function profileText(name, model, doc) {
    return JSON.stringify({name, model, configuration: doc.toText()});
}

// {name, doc} of a profile file's text for a device of the model; throws
// ProfileError saying why a text is no profile for it.
export function readProfile(text, model) {
    let json;
    try {
        json = JSON.parse(text);
    } catch (e) {
        throw new ProfileError('the file holds no profile of this program');
    }
    if (!json || typeof json !== 'object' || typeof json.configuration !== 'string' || typeof json.model !== 'string')
        throw new ProfileError(json && Array.isArray(json.events) ? 'the file holds a macro, not a profile'
            : 'the file holds no profile of this program');
    if (json.model !== model)
        throw new ProfileError(`the profile is one of the ${json.model || 'unnamed model'}, not of the ${model}`);
    let doc;
    try {
        doc = ConfigDocument.parse(json.configuration);
    } catch (e) {
        if (!(e instanceof DocumentError))
            throw e;
        throw new ProfileError(`the profile's configuration does not read: ${e.message}`);
    }
    return {name: typeof json.name === 'string' && json.name.trim() ? json.name.trim() : model, doc};
}

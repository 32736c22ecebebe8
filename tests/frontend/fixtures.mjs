// The program's own device templates and key tables as test fixtures, and a
// reader of what a request marks.
import {readFileSync} from 'node:fs';

import {parseXml} from '../../frontend/Halvard/js/xml.js';

export function drive(name) {
    return readFileSync(new URL(`../../resources/drive/${name}`, import.meta.url), 'utf8');
}

// Every element of a request that carries an action, as
// "path[name]=action" (the name attribute of elements below the root where
// they have one).
export function marks(text) {
    const out = [];
    const walk = (element, path) => {
        const named = path && element.has('name');
        const here = `${path}${element.name}${named ? `[${element.get('name')}]` : ''}`;
        if (element.has('action'))
            out.push(`${here}=${element.get('action')}`);
        for (const child of element.elements())
            walk(child, `${here}/`);
    };
    walk(parseXml(text), '');
    return out;
}

// The first element on a path of element names from the root, each step
// optionally "name[nameAttribute]".
export function find(text, path) {
    let element = parseXml(text);
    for (const step of path.split('/').slice(1)) {
        const [, name, nameAttribute] = /^([^[]+)(?:\[(.*)\])?$/.exec(step);
        element = element.child(name, nameAttribute);
        if (!element)
            return null;
    }
    return element;
}

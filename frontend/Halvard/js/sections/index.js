// The sections of a device panel, in the order of their tabs. A section is a
// module whose default export is
//   {id, title, families: [engine families it configures],
//    available(ctx) -> whether the device's template has what it needs,
//    render(ctx) -> {element, refresh?(), readBack?() -> change, dispose?()}}
// where ctx is the panel's context (see app.js, panelContext). A section for
// another template kind is a new module named here with its family; no other
// section changes.
import buttons from './buttons.js';
import keyColours from './key_colours.js';
import lightModes from './light_modes.js';
import lighting from './lighting.js';
import macroEditor from './macro_editor.js';
import performance from './performance.js';
import screen from './screen.js';

export const SECTIONS = [lighting, lightModes, keyColours, performance, buttons, macroEditor, screen];

export function sectionsFor(ctx) {
    return SECTIONS.filter((s) => s.families.includes(ctx.device.family) && s.available(ctx));
}

// Whether any section can configure devices of this family.
export function configurable(family) {
    return SECTIONS.some((s) => s.families.includes(family));
}

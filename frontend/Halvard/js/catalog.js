// Which model a device is and which family of the engine drives it, by the
// device key of its record ("Version"). Several models share one key; the
// catalogue names the one whose template the page uses. The family decides
// the key-function table and which sections can configure the device.
const MODELS = {
    'QWT-GMC-V1.1.0': {model: 'T456', family: 'property'},
    'QWT-GKC-V1.1.1': {model: 'TM452P', family: 'property'},
    'PZO-ZEC-V1.5.0': {model: 'PZ287', family: 'property'},
    'BXU-ZMC-V1.2.0': {model: 'BX836', family: 'property'},
    'TJN-ZKC-V1.1.0': {model: 'RT516', family: 'property'},
    'TJN-ZKC-V1.2.0': {model: 'Q43', family: 'property'},
    'TJN-ZKC-V1.3.0': {model: 'RT518', family: 'property'},
    'WFA-DKC-V1.1.0': {model: 'RT38', family: 'property'},
    'WFA-DKC-V1.2.0': {model: 'RT39', family: 'property'},
    'WFA-DKC-V1.3.0': {model: 'RT57', family: 'property'},
    'GYS-ZKA-V1.0.0': {model: 'RKGlide', family: 'property'},
    'PZO-ZMC-V1.1.0': {model: 'PZ374W', family: 'pzo'},
    'PZO-ZMC-V1.2.0': {model: 'PZ386K', family: 'pzo'},
    'VDR-ZKC-V1.1.0': {model: 'V647s', family: 'vdr'},
    '0C458075': {model: 'Orbin', family: 'hfd'},
    '05AC024F': {model: 'XJTX3641', family: 'rgb-keyboard'},
    '258A002E': {model: 'BX636PN', family: 'wireless-mouse'},
};

// The key-function table each family's engine looks names up in.
const KEY_TABLES = {property: 'D2.0', pzo: 'D2.0', vdr: 'D2.0', 'wireless-mouse': 'D3.0', hfd: 'D4.0', 'rgb-keyboard': 'D4.0'};

// Where the families' engines differ in what they take from a request and
// how they answer it:
//   confirms      how a written change comes back ("OnNotifySaveXml"): 'echo'
//                 (the request as sent), 'reply' (the request without its
//                 action marks) or 'none' (nothing ever comes back: a change
//                 can only be sent)
//   unanswered    the kinds of request (ctx.apply in app.js) the engine writes
//                 without answering
//   readBack      the engine reads the lighting and the battery back
//   reset         it takes a reset to its factory settings
//   functionCode  the key-table column the engine reads a function's code from
//   lightKeys     the light keys it writes (null: every key of the template)
//   lightModes    the effect numbers it takes
//   colourEffect  the one effect that shows the colour, when only one does
//   dpiStep       the resolutions it tells apart
//   assignKinds   what a button can be given: a function, a key or
//                 combination, a macro, nothing ('off')
//   keyForm       how it takes a button's function (document.js, assign)
//   oneMacro      the device holds one macro, which every macro key plays
//   macroMemory   the keys play macros of the device's own macro memory,
//                 which the page writes whole ("NoticeMacoModify")
//   profiles      it keeps the buttons of each profile apart: the page keeps
//                 a working copy per profile
//   keyColours    it takes a colour for each key
//   keyColourMode the mode number it takes colour tables from, where the
//                 request gives it (null: the template's)
const PROPERTY = {confirms: 'echo', unanswered: ['reset', 'screen'], readBack: true, reset: true, functionCode: 'Code',
    lightKeys: null, lightModes: {min: 0, max: 9}, dpiStep: 50, assignKinds: ['function', 'keys', 'macro', 'off'],
    keyForm: 'record', oneMacro: false, macroMemory: false, profiles: false, keyColours: false, keyColourMode: null};
const SILENT = {confirms: 'none', unanswered: [], readBack: false};
const TRAITS = {
    property: PROPERTY,
    // A mode from 100 on is the VDR keyboards' colour table; 100 goes to the
    // property of that number.
    vdr: {...PROPERTY, unanswered: ['reset', 'lightMode'], readBack: false, keyColours: true, keyColourMode: 100},
    pzo: {...PROPERTY, ...SILENT, profiles: true},
    hfd: {...PROPERTY, confirms: 'reply', unanswered: ['keyColours'], readBack: false, keyForm: 'matrix',
        macroMemory: true, keyColours: true},
    'rgb-keyboard': {...PROPERTY, ...SILENT, reset: false, functionCode: 'vkCode', lightKeys: ['LightMode'],
        lightModes: {min: 0, max: 19}, assignKinds: ['function', 'keys', 'macro'], oneMacro: true, keyColours: true},
    'wireless-mouse': {...PROPERTY, ...SILENT, reset: false, lightKeys: ['LightMode', 'LightRGB'], colourEffect: 2,
        dpiStep: 100, assignKinds: ['function', 'keys']},
};

// {model, family, keyTable, traits} for a device key (letter case does not
// matter), or null for a device the catalogue does not know.
export function modelOf(deviceKey) {
    const entry = MODELS[String(deviceKey).toUpperCase()];
    return entry ? {model: entry.model, family: entry.family, keyTable: KEY_TABLES[entry.family],
        traits: TRAITS[entry.family] || PROPERTY} : null;
}

// The template of the lighting list for several devices ("sync"), and which
// of its entries the engine drives.
export const SYNC_TEMPLATE = 'XJSync';
export const SYNC_DEVICES = ['258A002E', '05AC024F'];

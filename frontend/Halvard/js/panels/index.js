// Panels of the program as a whole, each a button in the window's header. A
// panel is a module whose default export is
//   {id, title, open(app)}
// where app offers transport, notices, tracker (changes.js), devices() (the
// device list as shown) and show(title, element, dispose?) (shows the element
// in place of the device panel until the user goes back, then calls
// dispose). A feature's panel is a new module named here.
import firmware from './firmware.js';
import performance from './performance.js';
import quickSettings from './quick_settings.js';
import syncLighting from './sync_lighting.js';
import updates from './updates.js';

export const PANELS = [quickSettings, syncLighting, firmware, updates, performance];

// Opens the quick settings page in a small window of its own, which stays
// on top of other programs.
export default {
    id: 'quick',
    title: 'Quick settings',
    open(app) {
        const url = new URL('quick_set.html', location.href).href;
        if (!app.transport.notify('OpenView', {Url: url, Width: '360', Height: '420'}))
            app.notices.error('The quick settings window needs the program: this page runs outside it.');
    },
};

// The Updates panel: every download the program reports is listed, and only
// an update package that the panel itself downloaded is offered to be
// installed.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import updates from '../../frontend/Halvard/js/panels/updates.js';
import {createTransport} from '../../frontend/Halvard/js/transport.js';
import {installFakeDom} from './fake_dom.mjs';
import {fakePageApi} from './fakes.mjs';

test('only the package the panel downloaded itself can be installed', () => {
    installFakeDom();
    const api = fakePageApi();
    let panel = null;
    updates.open({transport: createTransport(api), notices: {error() {}}, show: (title, element) => { panel = element; }});
    const items = () => panel.findAll((e) => e.className === 'download');
    const installable = () => items().filter((item) => item.findAll((e) => e.tagName === 'BUTTON'
        && e.textContent === 'Install update').length).map((item) => item.dataset.name);
    const own = '/app/update/Ravelin_Setup_demo (1).pkg';
    const done = (path, size) => [[size, size, path], [100, 100, path]];
    const rows = [
        {what: 'a package of that name that another frame downloaded',
            reports: done('/app/update/Ravelin_Setup_demo.pkg', 64), installable: []},
        {what: 'the offer clicked', click: 'offer-demo', installable: []},
        {what: 'the earlier download reporting once more', reports: done('/app/update/Ravelin_Setup_demo.pkg', 64),
            installable: []},
        {what: 'a package of another name', reports: done('/app/update/Setup_2.1.pkg', 64), installable: []},
        // saved beside the file of its name
        {what: 'the offer’s download on its way', reports: [[2048, 1024, own]], installable: []},
        {what: 'the offer’s download complete', reports: done(own, 2048), installable: ['Ravelin_Setup_demo (1).pkg']},
        {what: 'another download of that name after the one click', reports: done('/home/u/Ravelin_Setup_demo.pkg', 64),
            installable: ['Ravelin_Setup_demo (1).pkg']},
    ];
    for (const row of rows) {
        if (row.click)
            panel.findAll((e) => e.id === row.click)[0].click();
        for (const report of row.reports || [])
            api.emit('RefreshDownState', report);
        assert.deepEqual(installable(), row.installable, row.what);
    }
    assert.deepEqual(items().map((item) => item.dataset.name), ['Ravelin_Setup_demo.pkg', 'Setup_2.1.pkg',
        'Ravelin_Setup_demo (1).pkg', 'Ravelin_Setup_demo.pkg'], 'every download is listed');
});

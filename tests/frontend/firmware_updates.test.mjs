// The firmware panel's choice of devices (only those the update reaches) and
// what it says of the update folder.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {confirmationText, firmwareText, folderText, updatableDevices} from '../../frontend/Halvard/js/panels/firmware.js';

test('only devices with a firmware id of the device library are offered an update', () => {
    const family = (key, last) => ({key, record: {Version: key, DevicePath: 'p', LastVersionNum: last, Sn: '1'}});
    const special = (key) => ({key, record: {Version: key, DevicePath: 'p'}});
    const devices = [special('05AC024F'), special('258A002E'), special('0c458075'), special('248A2002'),
        family('QWT-GMC-V1.1.0', '12'), family('VDR-ZKC-V1.1.0', ''), {key: '', record: {Version: ''}}];
    assert.deepEqual(updatableDevices(devices).map((d) => d.key), ['QWT-GMC-V1.1.0', 'VDR-ZKC-V1.1.0']);
    assert.equal(firmwareText(devices[4].record), 'QWT-GMC-V1.1.0, version 12');
    assert.equal(firmwareText(devices[5].record), 'VDR-ZKC-V1.1.0, version –');
});

test('the update folder: where images come from, and what to do where the user cannot put one', () => {
    const rows = [
        {images: ['a.bin'], writable: true, says: /^Images are taken from the update folder \/u\. An update removes its image/},
        {images: ['a.bin'], writable: false, says: /^Images are taken from the update folder \/u\. You cannot write there, so an update leaves its image in place\.$/},
        {images: [], writable: true, says: /^The update folder \/u holds no firmware image: put one there and look again\.$/},
        // installed for everyone, as under /usr
        {images: [], writable: false,
            says: /^The update folder \/u holds no firmware image, and you cannot put one there: .* install Ravelin under a prefix of your own \(cmake --install build --prefix ~\/\.local\)/},
    ];
    for (const row of rows)
        assert.match(folderText({folder: '/u', ...row}), row.says, JSON.stringify(row));
    const mouse = {name: 'T456', record: {Version: 'QWT-GMC-V1.1.0', LastVersionNum: '12'}};
    assert.match(confirmationText(mouse, 'a.bin', '/u'), /the image is removed from the update folder once it is read/);
    assert.match(confirmationText(mouse, 'a.bin', '/u', false), /the image stays in the update folder/);
});

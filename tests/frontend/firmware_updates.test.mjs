// The firmware panel's choice of devices: only those the update reaches.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {firmwareText, updatableDevices} from '../../frontend/Halvard/js/panels/firmware.js';

test('only devices with a firmware id of the device library are offered an update', () => {
    const family = (key, last) => ({key, record: {Version: key, DevicePath: 'p', LastVersionNum: last, Sn: '1'}});
    const special = (key) => ({key, record: {Version: key, DevicePath: 'p'}});
    const devices = [special('05AC024F'), special('258A002E'), special('0c458075'), special('248A2002'),
        family('QWT-GMC-V1.1.0', '12'), family('VDR-ZKC-V1.1.0', ''), {key: '', record: {Version: ''}}];
    assert.deepEqual(updatableDevices(devices).map((d) => d.key), ['QWT-GMC-V1.1.0', 'VDR-ZKC-V1.1.0']);
    assert.equal(firmwareText(devices[4].record), 'QWT-GMC-V1.1.0, version 12');
    assert.equal(firmwareText(devices[5].record), 'VDR-ZKC-V1.1.0, version –');
});

#pragma once
// The compiled-in key-code tables (":/drive/D2.0", ":/drive/D3.0",
// ":/drive/D4.0"), the page's key-code list (":/drive/Define") and the device
// templates (":/drive/" + model) live in the resource file drive.qrc of the
// static resource library. The look-ups (loadKeyCodeTable, keyCode,
// keyVkCode) are members of device_data_handler.

// Registers the ":/drive/" resources; anything that opens them calls this
// first (it is cheap after the first call and safe from any thread).
void initDriveResources();

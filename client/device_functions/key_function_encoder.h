#pragma once
// Helpers shared by the key-function encoders of the device engine. The
// encoders themselves (keyFunctionPacket, comboKeyPacket, dpiPairPacket,
// flagBitsHex, splitWord16Hex, padHexList) are members of device_data_handler,
// which holds the key table they read.
#include <QString>

// The page writes the plain modifier words "Ctrl", "Alt", "Shift" and "Win"
// (this letter case only); the key tables file them as the left-hand keys.
// Returns "LCTRL", "LALT", "LSHIFT" or "LWIN" for those four words and word
// unchanged otherwise.
QString leftModifierTask(const QString& word);

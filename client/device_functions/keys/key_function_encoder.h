#pragma once
// Helpers shared by the key-function encoders of the device engine. The
// encoders themselves (keyFunctionPacket, comboKeyPacket, dpiPairPacket,
// flagBitsHex, splitWord16Hex, padHexList) are members of device_data_handler,
// which holds the key table they read.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The page writes the plain modifier words "Ctrl", "Alt", "Shift" and "Win"
// (this letter case only); the key tables file them as the left-hand keys.
// Returns "LCTRL", "LALT", "LSHIFT" or "LWIN" for those four words and word
// unchanged otherwise.
QString leftModifierTask(const QString& word);

// The bit of a combination packet's modifier mask that a left modifier's
// key-table code stands for: "E0" (Ctrl) 0x01, "E1" (Shift) 0x02, "E2" (Alt)
// 0x04, "E3" (Windows) 0x08; 0 for every other code.
int leftModifierBit(const QString& code);

// The key names of a combination written with "+" ("Ctrl+Shift+A"), the
// "+" key and the names the table gives a "+" of their own ("Num +") among
// them; code is the look-up that says which names the table has.
QStringList keyCombinationNames(const QString& value, const std::function<QString(const QString&)>& code);

// A number as a packet item: lower-case hexadecimal without prefix, and a
// minus sign in front of a negative number ("-c" for -12), which the packet
// conversion reads back as that negative number's low byte.
QString hexItem(qint64 n);

// How many non-empty ","-separated items a PacketText holds, counted in
// place: the key records and the macro limit count items, not commas.
int nonEmptyItemCount(const QString& text);

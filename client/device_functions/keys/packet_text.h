#pragma once
// PacketText: a device packet as text, one hexadecimal byte per ","-separated
// item ("0x04,FF,a"), and the read-back text the readers answer
// ("0x00,0x1a,0xff").
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

#include <cstdint>

// An item read the way C's strtol reads base 16 into a 32-bit long: leading
// blanks, an optional sign, an optional 0x/0X, hex digits up to the first
// other character; out of range clamps to INT32_MAX / INT32_MIN. No digits: 0.
int32_t parseHexLong32(QStringView item);
// The byte an item stands for: the low 8 bits of parseHexLong32.
int packetItemToByte(QStringView item);
// The items, split at "," keeping empty ones ("" is one empty item).
QVector<QStringView> packetItems(QStringView packet);
// Every item's byte, in order.
QByteArray packetTextToBytes(QStringView packet);
// The bytes of the first capacity items into out, in one pass without a list
// of items; the result is the number of all items, as packetItems counts
// them.
int packetTextIntoBytes(QStringView packet, unsigned char* out, int capacity);
// A decimal text read exactly as QString::toInt(ok, 10) reads it. Indices,
// lengths and values are short runs of digits, read here without the copy
// that toInt makes of every text; any other text goes to toInt itself.
int decimalText(const QString& text, bool* ok = nullptr);
// "0x" and two lower-case hex digits per byte, joined by ","; "" for none.
QString readBackText(const unsigned char* bytes, int count);

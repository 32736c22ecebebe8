#include "device_functions/keys/key_function_encoder.h"

#include "device_functions/dispatch/device_data_handler.h"

#include <QDebug>

namespace {

constexpr auto kSkip = Qt::SkipEmptyParts;
const QString kEmptyKey = QStringLiteral("ET");
const QString kZeroItem = QStringLiteral("0x00");

QString hexNumber(const QString& decimal) { return hexItem(decimal.toInt()); }

QString joinItems(const QString& head, const QStringList& items) {
    return head + items.join(QLatin1Char(','));
}

}  // namespace

QString hexItem(qint64 n) {
    // Qt 5 writes negative numbers in other bases as their 64-bit two's
    // complement, which the packet conversion would clamp to 0xFF.
    return n < 0 ? QLatin1Char('-') + QString::number(quint64(0) - quint64(n), 16) : QString::number(n, 16);
}

int nonEmptyItemCount(const QString& text) {
    int count = 0;
    bool inItem = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            inItem = false;
        } else if (!inItem) {
            inItem = true;
            ++count;
        }
    }
    return count;
}

QStringList keyCombinationNames(const QString& value, const std::function<QString(const QString&)>& code) {
    // A name may hold a "+" of its own ("+", "Num +"): a value ending in "+"
    // ends in such a name, the last name with that "+" when the table has
    // it, else the "+" key itself.
    QStringList names = value.split(QLatin1Char('+'), kSkip);
    if (value.endsWith(QLatin1Char('+'))) {
        if (!names.isEmpty() && !code(names.last() + QLatin1Char('+')).isEmpty())
            names.last() += QLatin1Char('+');
        else
            names << QStringLiteral("+");
    }
    return names;
}

int leftModifierBit(const QString& code) {
    if (code == QLatin1String("E0")) return 0x01;
    if (code == QLatin1String("E1")) return 0x02;
    if (code == QLatin1String("E2")) return 0x04;
    if (code == QLatin1String("E3")) return 0x08;
    return 0;
}

QString leftModifierTask(const QString& word) {
    if (word == QLatin1String("Ctrl") || word == QLatin1String("Alt") ||
        word == QLatin1String("Shift") || word == QLatin1String("Win"))
        return QLatin1Char('L') + word.toUpper();
    return word;
}

QString device_data_handler::keyFunctionPacket(const QString& deviceKey, const QString& type,
                                               const QString& value) {
    currentDeviceKey = deviceKey;
    const QString kind = type.toUpper();

    // The advanced keys: "ET" is the empty key, whose key item (and the item
    // paired with it, where there is one) is 0x00.
    auto keyItem = [this](const QString& key) { return key == kEmptyKey ? kZeroItem : keyCode(key); };
    auto pairedItem = [](const QString& key, const QString& item) {
        return key == kEmptyKey ? kZeroItem : item;
    };

    if (kind == QLatin1String("MOUSE") || kind == QLatin1String("MACROFUN") ||
        kind == QLatin1String("MEDIA"))
        return keyCode(value);
    if (kind == QLatin1String("HOTKEY") || kind == QLatin1String("KEYBOARD")) {
        // The tables file most keys in upper case ("LCTRL", "ENTER"), but
        // some as the page writes them ("Num 7", "Enter" in D3.0), so a name
        // that finds nothing upper-cased is looked up as written.
        auto comboCode = [this](const QString& name) {
            const QString modifier = leftModifierTask(name);
            if (modifier != name) return keyCode(modifier);
            const QString code = keyCode(name.toUpper());
            return code.isEmpty() ? keyCode(name) : code;
        };
        QStringList codes;
        for (const QString& name : keyCombinationNames(value, comboCode)) codes << comboCode(name);
        return comboKeyPacket(codes.join(QLatin1Char(',')));
    }
    if (kind == QLatin1String("MACRO")) return encodeMacroEvents(deviceKey, readMacroEvents(value));
    if (kind == QLatin1String("DPI")) {
        const QStringList parts = value.split(QLatin1Char('|'), kSkip);
        return dpiPairPacket(parts.value(0), parts.value(1), parts.value(2));
    }
    if (kind == QLatin1String("END")) return QStringLiteral("0x09,0x00,0x00,0x00,") + keyCode(value);
    if (kind == QLatin1String("TGL")) {
        const QStringList parts = value.split(QLatin1Char('-'), kSkip);
        const QString key = parts.value(0);
        return joinItems(QStringLiteral("0x07,0x00,0x00,0x00,"),
                         {keyItem(key), pairedItem(key, hexNumber(parts.value(1)))});
    }
    if (kind == QLatin1String("MT")) {
        const QStringList parts = value.split(QLatin1Char('-'), kSkip);
        return joinItems(QStringLiteral("0x06,0x00,0x00,0x00,"),
                         {keyItem(parts.value(0)), keyItem(parts.value(1)), hexNumber(parts.value(2))});
    }
    if (kind == QLatin1String("MPT")) {
        const QStringList groups = value.split(QLatin1Char('|'), kSkip);
        QStringList items;
        for (int g = 0; g < 3; ++g) {
            const QStringList group = groups.value(g).split(QLatin1Char('-'), kSkip);
            const QString key = group.value(0);
            items << keyItem(key) << pairedItem(key, hexNumber(group.value(1)));
        }
        return joinItems(QStringLiteral("0x08,0x00,0x00,0x00,"), items);
    }
    if (kind == QLatin1String("DKS")) {
        const QStringList parts = value.split(QLatin1Char('|'), kSkip);
        QStringList keys, flags;
        for (int g = 0; g < 4; ++g) {
            const QStringList group = parts.value(g).split(QLatin1Char('-'), kSkip);
            const QString key = group.value(0);
            keys << keyItem(key);
            flags << (key == kEmptyKey ? kZeroItem : flagBitsHex(group.value(1)));
        }
        const QString packet = joinItems(QStringLiteral("0x05,0x00,0x00,0x00,"),
                                         keys + flags + QStringList{hexNumber(parts.value(4))});
        qDebug() << packet;
        return packet;
    }
    return QString();
}

QString device_data_handler::comboKeyPacket(const QString& codes) {
    QStringList items = codes.split(QLatin1Char(','), kSkip);
    // No code at all (an empty value, or only names the table lacks): a
    // function without bytes, which the callers already know how to treat.
    if (items.isEmpty()) return QString();
    if (items.size() == 1) {
        items << kZeroItem;
    } else {
        int mask = 0;
        for (QString& item : items) {
            if (const int bit = leftModifierBit(item)) {
                mask |= bit;
                item = QStringLiteral("0");
            }
        }
        items[0] = hexItem(mask);
    }
    QString packet;
    packet.reserve(8 + items.first().size() + items.last().size());
    packet += QLatin1String("0x02,");
    packet += items.first();
    packet += QLatin1Char(',');
    packet += items.last();
    packet += QLatin1String(",0");
    return packet;
}

QString device_data_handler::dpiPairPacket(const QString& flag, const QString& x, const QString& y) {
    const QStringList xItems = splitWord16Hex(x.toInt() / 50);
    QStringList yItems = splitWord16Hex(y.toInt() / 50);
    if (flag.toInt() == 1) yItems = xItems;
    QString packet;
    packet.reserve(40 + flag.size());
    packet += flag;
    for (const QString* item : {&xItems.at(0), &xItems.at(1), &yItems.at(0), &yItems.at(1)}) {
        packet += QLatin1Char(',');
        packet += *item;
    }
    packet += QLatin1String(",0x00,0x00,0x00");
    return packet;
}

QString device_data_handler::flagBitsHex(const QString& flags) {
    const QStringList parts = flags.split(QLatin1Char(','), kSkip);
    // 64-bit, so that flags from the page that are far too large cannot
    // overflow the sum.
    qint64 e[7];
    for (int i = 0; i < 7; ++i) e[i] = parts.value(i).toInt();
    // The fourth flag counts at 8 and at 16, the seventh lands at 128; the
    // firmware reads the byte with these weights.
    const qint64 sum = e[0] + 2 * e[1] + 4 * e[2] + 8 * e[3] + 16 * e[3] + 32 * e[4] + 64 * e[5] + 128 * e[6];
    qDebug() << sum;
    return hexItem(sum);
}

QStringList device_data_handler::splitWord16Hex(int value) {
    const QString h = hexItem(value);
    if (value <= 0xFF) return {h, kZeroItem};
    if (value <= 0xFFF) return {h.mid(1), h.left(1)};
    return {hexItem(value & 0xFF), hexItem(value >> 8)};
}

QStringList device_data_handler::padHexList(QStringList items, int count) {
    if (items.size() < count) {
        items.reserve(count);
        while (items.size() < count) items << kZeroItem;
    }
    return items;
}

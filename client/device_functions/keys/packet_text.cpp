#include "device_functions/keys/packet_text.h"

namespace {

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int32_t parseHexLong32(QStringView item)
{
    const qsizetype size = item.size();
    qsizetype i = 0;
    while (i < size && isBlank(item[i].unicode()))
        ++i;
    bool negative = false;
    if (i < size && (item[i] == QLatin1Char('+') || item[i] == QLatin1Char('-'))) {
        negative = item[i] == QLatin1Char('-');
        ++i;
    }
    // "0x" counts as a prefix only when a hex digit follows; otherwise the 0
    // alone is the number, as strtol reads it.
    if (i + 2 < size && item[i] == QLatin1Char('0') &&
        (item[i + 1] == QLatin1Char('x') || item[i + 1] == QLatin1Char('X')) && hexDigit(item[i + 2].unicode()) >= 0)
        i += 2;
    // The magnitude saturates just above what a 32-bit long can hold.
    const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; i < size; ++i) {
        const int digit = hexDigit(item[i].unicode());
        if (digit < 0)
            break;
        magnitude = magnitude * 16 + uint64_t(digit);
        if (magnitude > limit) {
            overflow = true;
            magnitude = limit;
        }
    }
    if (overflow)
        return negative ? INT32_MIN : INT32_MAX;
    return negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
}

int packetItemToByte(QStringView item) { return int(uint32_t(parseHexLong32(item)) & 0xFF); }

QVector<QStringView> packetItems(QStringView packet)
{
    QVector<QStringView> items;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= packet.size(); ++i) {
        if (i == packet.size() || packet[i] == QLatin1Char(',')) {
            items.append(packet.mid(start, i - start));
            start = i + 1;
        }
    }
    return items;
}

QByteArray packetTextToBytes(QStringView packet)
{
    const QVector<QStringView> items = packetItems(packet);
    QByteArray bytes(items.size(), 0);
    for (int i = 0; i < items.size(); ++i)
        bytes[i] = char(packetItemToByte(items[i]));
    return bytes;
}

int packetTextIntoBytes(QStringView packet, unsigned char* out, int capacity)
{
    int count = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= packet.size(); ++i) {
        if (i == packet.size() || packet[i] == QLatin1Char(',')) {
            if (count < capacity)
                out[count] = static_cast<unsigned char>(packetItemToByte(packet.mid(start, i - start)));
            ++count;
            start = i + 1;
        }
    }
    return count;
}

int decimalText(const QString& text, bool* ok)
{
    // Up to nine digits after an optional "-" cannot leave the int range.
    const QChar* c = text.constData();
    const int size = text.size();
    const int first = size > 0 && c[0] == QLatin1Char('-') ? 1 : 0;
    if (size > first && size - first <= 9) {
        int value = 0;
        int i = first;
        for (; i < size && c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); ++i)
            value = value * 10 + (c[i].unicode() - '0');
        if (i == size) {
            if (ok)
                *ok = true;
            return first ? -value : value;
        }
    }
    return text.toInt(ok, 10);
}

QString readBackText(const unsigned char* bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    if (count <= 0)
        return QString();
    QString text(count * 5 - 1, QLatin1Char(','));
    QChar* out = text.data();
    for (int i = 0; i < count; ++i) {
        QChar* item = out + 5 * i;
        item[0] = QLatin1Char('0');
        item[1] = QLatin1Char('x');
        item[2] = QLatin1Char(digits[bytes[i] >> 4]);
        item[3] = QLatin1Char(digits[bytes[i] & 15]);
    }
    return text;
}

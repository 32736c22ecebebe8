#include "firmware_image_writer.h"

#include <QtEndian>

namespace firmware_image {

QByteArray build(const QByteArray& data)
{
    const QByteArray body = data.left(kMaxDataLength);
    QByteArray image(kImageSize, '\0');
    qToLittleEndian<quint32>(4118, image.data());
    image.replace(kDataOffset, body.size(), body);
    quint32 check = 0;
    for (const char c : body)
        check += quint8(c);
    qToLittleEndian<qint64>(body.size(), image.data() + kLengthOffset);
    qToLittleEndian<quint32>(check, image.data() + kCheckOffset);
    return image;
}

QByteArray deviceData(const QByteArray& image)
{
    if (image.size() < kLengthOffset + 8)
        return QByteArray();
    const qint64 length = qFromLittleEndian<qint64>(image.constData() + kLengthOffset);
    if (length < 0 || length > kMaxDataLength)
        return QByteArray();
    return image.mid(kDataOffset, int(length));
}

QByteArray patternData(int length)
{
    QByteArray data(qMax(length, 0), '\0');
    quint32 x = 0x2545F491u;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return data;
}

}  // namespace firmware_image

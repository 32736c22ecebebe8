#pragma once
// Reads an X window dump (the screen file Xvfb keeps with -fbdir): a true
// colour image with 32 bits a pixel, as the virtual screens of the tests
// have. Anything else reads as a null image.
#include <QByteArray>
#include <QImage>
#include <QtEndian>

inline QImage readXwd(const QByteArray& data)
{
    constexpr int kHeaderFields = 25;
    if (data.size() < kHeaderFields * 4)
        return QImage();
    auto field = [&data](int i) { return qFromBigEndian<quint32>(data.constData() + 4 * i); };
    const quint32 headerSize = field(0);
    const quint32 width = field(4);
    const quint32 height = field(5);
    const bool lsbFirst = field(7) == 0;
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 masks[3] = {field(14), field(15), field(16)};
    const quint32 colours = field(19);
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (field(1) != 7 || field(2) != 2 || bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384
        || height > 16384 || bytesPerLine < width * 4 || start + qint64(bytesPerLine) * height > data.size())
        return QImage();
    auto channel = [](quint32 pixel, quint32 mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return int((pixel >> shift) & 0xFF);
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char* line = data.constData() + start + qint64(y) * bytesPerLine;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const quint32 pixel = lsbFirst ? qFromLittleEndian<quint32>(line + 4 * x) : qFromBigEndian<quint32>(line + 4 * x);
            out[x] = qRgb(channel(pixel, masks[0]), channel(pixel, masks[1]), channel(pixel, masks[2]));
        }
    }
    return image;
}

#include "features/screen_column_bytes.h"

#include <QVector>

namespace {

bool litRgb(QRgb pixel) { return (pixel & 0x00FFFFFFu) != 0; }

// The image in a form whose 32-bit words carry the colour that pixel() gives:
// the three formats that pixel() reads as they are stay shared, every other
// one is converted once.
QImage readableImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32);
    }
}

// The eight rows of one band; rows below the image read from a row of zeros.
class Band {
public:
    Band(const QImage& image, int top, const QRgb* unlitRow)
    {
        for (int i = 0; i < 8; ++i)
            rows_[i] = top + i < image.height() ? reinterpret_cast<const QRgb*>(image.constScanLine(top + i)) : unlitRow;
    }
    quint8 byte(int x) const
    {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i)
            byte |= unsigned(litRgb(rows_[i][x])) << i;
        return quint8(byte);
    }

private:
    const QRgb* rows_[8];
};

}  // namespace

bool pixelLit(const QImage& image, int x, int y) { return image.valid(x, y) && litRgb(image.pixel(x, y)); }

quint8 bandByte(const QImage& image, int x, int top)
{
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i)
        byte |= unsigned(pixelLit(image, x, top + i)) << i;
    return quint8(byte);
}

QByteArray imageToPages(const QImage& image, bool invert)
{
    // bandByte() for every column of every band, with each band's rows looked
    // up once instead of for every pixel.
    const QImage source = readableImage(image);
    const int width = source.width();
    const int height = source.height();
    QByteArray bytes;
    if (width <= 0 || height <= 0)
        return bytes;
    const QVector<QRgb> unlitRow(width, 0);
    const char flip = invert ? char(0xFF) : char(0);
    bytes.resize(width * ((height + 7) / 8));
    char* out = bytes.data();
    for (int top = 0; top < height; top += 8) {
        const Band band(source, top, unlitRow.constData());
        for (int x = 0; x < width; ++x)
            *out++ = char(band.byte(x)) ^ flip;
    }
    return bytes;
}

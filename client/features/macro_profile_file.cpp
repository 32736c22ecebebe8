#include "features/macro_profile_file.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace macro_profile_file {

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_1);
    // An empty payload is written as length 0, not as a null array.
    const QByteArray payload = text.toUtf8().toBase64();
    out << kMagic << (payload.isNull() ? QByteArray("") : payload);
    return bytes;
}

std::optional<QString> decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_1);
    qint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return std::nullopt;
    QByteArray payload;
    in >> payload;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return QString::fromUtf8(QByteArray::fromBase64(payload));
}

bool write(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = encode(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> read(const QString& path)
{
    QFile file(path);
    return decode(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

QString savedPath(const QString& path, const QString& extension)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    name.remove(extension, Qt::CaseSensitive);
    return path.left(slash + 1) + name + extension;
}

}  // namespace macro_profile_file

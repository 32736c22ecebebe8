#include "features/update_package.h"

#include "common/confined_path.h"
#include "common/regular_file.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <lzma/LzmaDec.h>

#include <cstdlib>
#include <new>


namespace update_package {
namespace {

void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
ISzAlloc lzmaAllocator = {lzmaAlloc, lzmaFree};

// root is absolute and clean. The package names its files from there on:
// empty parts ("//a//b") are dropped, everything else must stay inside.
bool writeRecord(const QString& root, const QString& path, const QByteArray& data)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString target = confinedPath(root, parts.join(QLatin1Char('/')));
    if (target.isEmpty())
        return false;
    QString folder = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        if (!QDir(folder).exists() && !QDir().mkdir(folder))
            return false;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

}  // namespace

QByteArray sha1Digest(const char* data, qint64 length)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(data, int(length));
    return hash.result();
}

bool unpackPayload(const QByteArray& package, QByteArray* payload)
{
    if (package.size() <= kStreamOffset)
        return false;
    const char* bytes = package.constData();
    const QByteArray digest = sha1Digest(bytes + kPropertiesOffset, package.size() - kPropertiesOffset);
    if (digest != QByteArray::fromRawData(bytes + kDigestOffset, digest.size()))
        return false;

    const qint64 declared = qFromLittleEndian<qint32>(bytes + kSizeOffset);
    const qint64 streamSize = package.size() - kStreamOffset;
    if (declared < 0 || declared > kMaxUnpackedSize || declared > streamSize * kMaxExpansion)
        return false;
    try {
        *payload = QByteArray(int(declared), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    SizeT outSize = SizeT(declared);
    SizeT inSize = SizeT(streamSize);
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDecode(reinterpret_cast<Byte*>(payload->data()), &outSize,
                                   reinterpret_cast<const Byte*>(bytes + kStreamOffset), &inSize,
                                   reinterpret_cast<const Byte*>(bytes + kPropertiesOffset), kPropertiesSize,
                                   LZMA_FINISH_ANY, &status, &lzmaAllocator);
    // A stream that gives fewer bytes than declared is damaged, not short.
    return result == SZ_OK && qint64(outSize) == declared;
}

bool writePayloadFiles(const QByteArray& payload, const QString& folder)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_5_1);
    QString label;
    qint32 count = 0;
    in >> label;
    if (in.status() != QDataStream::Ok)
        return false;
    in >> count;
    if (in.status() != QDataStream::Ok || count == 0)
        return false;
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QDir().mkpath(root))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        QString path;
        qint32 size = 0;
        QByteArray data;
        in >> path >> size >> data;
        if (in.status() != QDataStream::Ok || size != data.size())
            return false;
        if (!writeRecord(root, path, data))
            return false;
    }
    return true;
}

bool readUpdatePackage(const QString& packagePath, const QString& folder)
{
    QByteArray package;
    if (!readRegularFile(packagePath, kMaxPackageSize, &package))
        return false;
    QByteArray payload;
    return unpackPayload(package, &payload) && writePayloadFiles(payload, folder);
}

}  // namespace update_package

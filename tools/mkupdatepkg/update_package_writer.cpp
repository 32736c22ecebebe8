#include "update_package_writer.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

#include <lzma/LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace update_package_writer {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kDigestSize = 20;

void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
ISzAlloc lzmaAllocator = {lzmaAlloc, lzmaFree};

}  // namespace

Record record(const QString& path, const QByteArray& data) { return {path, data, qint32(data.size())}; }

QByteArray payload(const QVector<Record>& records, const QString& label)
{
    return payload(records, qint32(records.size()), label);
}

QByteArray payload(const QVector<Record>& records, qint32 count, const QString& label)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_1);
    out << label << count;
    for (const Record& r : records)
        out << r.path << r.size << r.data;
    return bytes;
}

QByteArray compress(const QByteArray& data)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.reduceSize = UInt32(std::min<qint64>(data.size(), 0xFFFFFFFF));
    props.numThreads = 1;
    QByteArray out(data.size() + data.size() / 3 + 4096, '\0');
    SizeT outSize = SizeT(out.size() - LZMA_PROPS_SIZE);
    Byte encodedProps[LZMA_PROPS_SIZE];
    SizeT propsSize = LZMA_PROPS_SIZE;
    const SRes result = LzmaEncode(reinterpret_cast<Byte*>(out.data()) + LZMA_PROPS_SIZE, &outSize,
                                   reinterpret_cast<const Byte*>(data.constData()), SizeT(data.size()), &props,
                                   encodedProps, &propsSize, 0, nullptr, &lzmaAllocator, &lzmaAllocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
        throw std::runtime_error("LZMA encoding failed");
    out.replace(0, LZMA_PROPS_SIZE, reinterpret_cast<const char*>(encodedProps), LZMA_PROPS_SIZE);
    out.truncate(int(LZMA_PROPS_SIZE + outSize));
    return out;
}

QByteArray package(const QByteArray& payload) { return package(payload, qint32(payload.size())); }

QByteArray package(const QByteArray& payload, qint32 declaredSize)
{
    QByteArray header(kHeaderSize, '\0');
    header.replace(0, 22, "Ravelin update package");
    const QByteArray stream = compress(payload);
    QByteArray size(4, '\0');
    qToLittleEndian<qint32>(declaredSize, size.data());
    return sealed(header + QByteArray(kDigestSize, '\0') + stream.left(LZMA_PROPS_SIZE) + size
                  + stream.mid(LZMA_PROPS_SIZE));
}

QByteArray sealed(QByteArray package)
{
    const int digested = kHeaderSize + kDigestSize;
    if (package.size() < digested)
        return package;
    const QByteArray digest = QCryptographicHash::hash(package.mid(digested), QCryptographicHash::Sha1);
    return package.replace(kHeaderSize, kDigestSize, digest);
}

QVector<Record> collectFolder(const QString& folder)
{
    const QDir root(folder);
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << root.relativeFilePath(it.next());
    paths.sort();
    QVector<Record> records;
    for (const QString& path : paths) {
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + path.toStdString());
        records.push_back(record(path, file.readAll()));
    }
    return records;
}

}  // namespace update_package_writer

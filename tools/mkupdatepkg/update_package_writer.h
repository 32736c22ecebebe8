#pragma once
// Writes client update packages in the layout the program reads (see
// client/features/update_package.h): a 128-byte header of ours, the SHA-1 of the rest,
// the LZMA properties, the unpacked size and the LZMA stream (no end mark) of
// a QDataStream (version 14) payload of records. Broken packages for tests
// are made by changing a good one and, where the damage is not the digest's
// to find, sealing it again.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace update_package_writer {

struct Record {
    QString path;
    QByteArray data;
    qint32 size;  // the count written before the data: its length, unless a test says otherwise
};

Record record(const QString& path, const QByteArray& data);

// The payload: label, count (the number of records unless given), records.
QByteArray payload(const QVector<Record>& records, const QString& label = QStringLiteral("Ravelin update"));
QByteArray payload(const QVector<Record>& records, qint32 count, const QString& label);

// The package of a payload, declaring its size.
QByteArray package(const QByteArray& payload);
// The same with another unpacked size in the package (for tests).
QByteArray package(const QByteArray& payload, qint32 declaredSize);
// The package with its digest made right again.
QByteArray sealed(QByteArray package);
// The LZMA properties (5 bytes) and stream of data, as the package holds them.
QByteArray compress(const QByteArray& data);

// Every file under folder (sorted, recursive) with its path relative to it.
QVector<Record> collectFolder(const QString& folder);

}  // namespace update_package_writer

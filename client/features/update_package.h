#pragma once
// Client update packages: what the browser downloaded into the update folder
// before the updater takes over. Byte by byte:
//   0    128  not looked into, must be there
//   128   20  SHA-1 of every byte from 148 to the end
//   148    5  LZMA properties (lc/lp/pb byte, dictionary size, little-endian)
//   153    4  unpacked size, signed 32-bit little-endian
//   157  ...  the LZMA stream, at least 1 byte
// The unpacked payload is a QDataStream of version 14: a label (QString,
// ignored), a record count (signed 32-bit), and per record a path relative to
// the update folder ("/" separators), a byte count (signed 32-bit) and the
// file's bytes (QByteArray), whose length must equal the count.
#include <QByteArray>
#include <QString>

namespace update_package {

constexpr int kDigestOffset = 128;
constexpr int kPropertiesOffset = 148;
constexpr int kSizeOffset = 153;
constexpr int kStreamOffset = 157;
constexpr int kPropertiesSize = 5;
// Larger packages are not made; a size beyond it is damage or an attack.
constexpr qint64 kMaxUnpackedSize = qint64(512) << 20;
// Package files are smaller than this.
constexpr qint64 kMaxPackageSize = qint64(512) << 20;
// What one byte of an LZMA stream can unpack to at most: a match of the
// greatest length costs at least 14 of the coder's most likely decisions, of
// some 0.022 bits each, so a byte gives at most about 7,100 bytes.
constexpr qint64 kMaxExpansion = 8192;

// The SHA-1 digest (20 bytes) of length bytes at data.
QByteArray sha1Digest(const char* data, qint64 length);

// The unpacked payload of a whole package file, checked: the digest matches,
// the declared size lies between 0 and what the stream could give (and
// kMaxUnpackedSize), and the stream decodes to exactly that many bytes.
// False otherwise, before anything larger than the package is allocated.
bool unpackPayload(const QByteArray& package, QByteArray* payload);

// Writes the payload's records below folder, each path confined to it
// (confinedPath), creating the folders on the way one level at a time. Stops
// at the first record that cannot be read or written, or whose path leaves
// the folder; what earlier records wrote stays. True when every record was
// written; a negative count writes nothing and is true, a count of 0 false.
bool writePayloadFiles(const QByteArray& payload, const QString& folder);

// Reads the package file and writes its files below folder; true when every
// record was written. The file must be a regular one (judged on the opened
// file: a FIFO, a device, a socket or a folder is refused without waiting on
// it) smaller than kMaxPackageSize. Never changes the process's current
// folder.
bool readUpdatePackage(const QString& packagePath, const QString& folder);

}  // namespace update_package

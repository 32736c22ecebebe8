#include "cefclient/theme_package.h"

#include "common/log_ring.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace {

quint32 readU32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// A fixed-size text field compared as a NUL-terminated text: "DBPAK" followed
// by anything but NUL is not "DBPAK".
bool fieldIs(const char* field, int size, const char* text)
{
    const int n = int(std::strlen(text));
    return n < size && std::memcmp(field, text, size_t(n)) == 0 && field[n] == 0;
}

void unscrambleInto(char* out, const uchar* in, qint64 n, quint8 mode, quint8 key)
{
    // Written as one plain loop so the compiler turns it into vector code:
    // a 20 MB package costs about as much as copying it.
    const quint8 step = mode != 0 ? quint8(0u - key) : key;
    for (qint64 i = 0; i < n; ++i)
        out[i] = char(quint8(in[i] + step));
}

}  // namespace

QString ThemePackage::entryKey(const QString& name, const QString& baseName)
{
    const int at = name.indexOf(baseName);
    if (at >= 0)
        return name.mid(at + baseName.size() + 1);
    return name.mid(baseName.size());
}

bool ThemePackage::load(const QString& path)
{
    files_.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 fileSize = file.size();
    // Entries are QByteArrays: a package beyond their size limit is refused.
    if (fileSize < kHeaderSize || fileSize > qint64(std::numeric_limits<int>::max() / 2))
        return false;

    // The whole package is held in memory afterwards anyway; mapping it saves
    // a copy of the bytes on the way in.
    const uchar* data = file.map(0, fileSize);
    QByteArray whole;
    if (!data) {
        whole = file.readAll();
        if (whole.size() != fileSize)
            return false;
        data = reinterpret_cast<const uchar*>(whole.constData());
    }

    ThemePackageHeader h;
    std::memcpy(h.magic, data, 6);
    std::memcpy(h.version, data + 6, 4);
    h.entryCount = qint32(readU32(data + 12));
    h.mode = data[16];
    h.key = data[17];
    if (!fieldIs(h.magic, 6, "DBPAK") || h.entryCount <= 0 || !fieldIs(h.version, 4, "1.0"))
        return false;
    header_ = h;

    // Records that the file does not hold whole are dropped; the count alone
    // never decides how much is allocated.
    const qint64 available = (fileSize - kHeaderSize) / kEntrySize;
    const int count = int(qMin<qint64>(h.entryCount, available));
    if (count < h.entryCount)
        logPrintf("theme package %s: directory holds %d of %d records\n", qPrintable(path), count, h.entryCount);

    entries_.clear();
    entries_.reserve(count);
    char record[kEntrySize];
    for (int i = 0; i < count; ++i) {
        unscrambleInto(record, data + kHeaderSize + qint64(i) * kEntrySize, kEntrySize, h.mode, h.key);
        ThemePackageEntry e;
        const char* name = record + kNameOffset;
        e.name = QString::fromUtf8(name, int(qstrnlen(name, kNameSize)));
        e.size = readU32(reinterpret_cast<const uchar*>(record) + 200);
        e.offset = readU32(reinterpret_cast<const uchar*>(record) + 204);
        entries_.push_back(e);
    }
    loaded_ = true;

    const QString fileName = QFileInfo(path).fileName();
    const QString baseName = fileName.left(fileName.size() - 4);
    files_.reserve(count);
    for (const ThemePackageEntry& e : qAsConst(entries_)) {
        // An entry that runs past the end holds the bytes that exist.
        const qint64 begin = qMin<qint64>(e.offset, fileSize);
        const qint64 n = qMin<qint64>(e.size, fileSize - begin);
        QByteArray bytes(int(n), Qt::Uninitialized);
        unscrambleInto(bytes.data(), data + begin, n, h.mode, h.key);
        files_.insert(entryKey(e.name, baseName), bytes);
    }
    return true;
}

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

// Built twice, the loader picks the AVX2 form where the processor has it.
// The choice runs while the program is relocated, before ThreadSanitizer's
// runtime is up, which its instrumented form cannot: that build has one form.
#if defined(__SANITIZE_THREAD__)
#define RVL_UNSCRAMBLE_FORMS
#else
#define RVL_UNSCRAMBLE_FORMS __attribute__((target_clones("avx2", "default")))
#endif
RVL_UNSCRAMBLE_FORMS void unscrambleInto(char* out, const uchar* in, qint64 n, quint8 mode, quint8 key)
{
    const quint8 step = mode != 0 ? quint8(0u - key) : key;
    // 32 bytes at a time: a 20 MB package then costs little more than
    // reading it. Byte vectors wrap modulo 256 like the single bytes do.
    typedef quint8 Bytes32 __attribute__((vector_size(32)));
    Bytes32 steps;
    for (int i = 0; i < 32; ++i)
        steps[i] = step;
    qint64 i = 0;
    for (; i + 32 <= n; i += 32) {
        Bytes32 v;
        std::memcpy(&v, in + i, 32);
        v += steps;
        std::memcpy(out + i, &v, 32);
    }
    for (; i < n; ++i)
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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 fileSize = file.size();
    // Entries are QByteArrays: a package beyond their size limit is refused.
    if (fileSize < kHeaderSize || fileSize > qint64(std::numeric_limits<int>::max() / 2))
        return false;
    QByteArray storage(int(fileSize), Qt::Uninitialized);
    if (file.read(storage.data(), kHeaderSize) != kHeaderSize)
        return false;
    const uchar* raw = reinterpret_cast<const uchar*>(storage.constData());

    ThemePackageHeader h;
    std::memcpy(h.magic, raw, 6);
    std::memcpy(h.version, raw + 6, 4);
    h.entryCount = qint32(readU32(raw + 12));
    h.mode = raw[16];
    h.key = raw[17];
    if (!fieldIs(h.magic, 6, "DBPAK") || h.entryCount <= 0 || !fieldIs(h.version, 4, "1.0"))
        return false;
    header_ = h;

    // Directory and data share one step, so everything behind the header is
    // unscrambled on its way into storage; the entries then share these
    // bytes. From a mapping of the file that is one pass over the bytes, as
    // cheap as reading them. The mapping is read only while the client is
    // built at start-up, and the program never writes its package (the
    // updater replaces it after the program has ended). A file that cannot
    // be mapped is read a cache-sized piece at a time and unscrambled in
    // place.
    if (const uchar* mapped = file.map(0, fileSize)) {
        unscrambleInto(storage.data() + kHeaderSize, mapped + kHeaderSize, fileSize - kHeaderSize, h.mode, h.key);
        file.unmap(const_cast<uchar*>(mapped));
    } else {
        constexpr qint64 kPiece = 256 * 1024;
        for (qint64 at = kHeaderSize; at < fileSize;) {
            char* piece = storage.data() + at;
            const qint64 got = file.read(piece, qMin(kPiece, fileSize - at));
            if (got <= 0)
                return false;
            unscrambleInto(piece, reinterpret_cast<const uchar*>(piece), got, h.mode, h.key);
            at += got;
        }
    }
    raw = reinterpret_cast<const uchar*>(storage.constData());

    // Records that the file does not hold whole are dropped; the count alone
    // never decides how much is allocated.
    const qint64 available = (fileSize - kHeaderSize) / kEntrySize;
    const int count = int(qMin<qint64>(h.entryCount, available));
    if (count < h.entryCount)
        logPrintf("theme package %s: directory holds %d of %d records\n", qPrintable(path), count, h.entryCount);

    entries_.clear();
    entries_.reserve(count);
    for (int i = 0; i < count; ++i) {
        const uchar* record = raw + kHeaderSize + qint64(i) * kEntrySize;
        const char* name = reinterpret_cast<const char*>(record) + kNameOffset;
        ThemePackageEntry e;
        e.name = QString::fromUtf8(name, int(qstrnlen(name, kNameSize)));
        e.size = readU32(record + 200);
        e.offset = readU32(record + 204);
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
        QByteArray bytes;
        if (begin >= kHeaderSize) {
            bytes = QByteArray::fromRawData(storage.constData() + begin, int(n));
        } else {
            // Data that starts inside the header: the header was left as
            // stored, so its bytes take the step here like any other data byte.
            bytes = storage.mid(int(begin), int(n));
            const int inHeader = int(qMin<qint64>(n, kHeaderSize - begin));
            unscrambleInto(bytes.data(), reinterpret_cast<const uchar*>(bytes.constData()), inHeader, h.mode, h.key);
        }
        files_.insert(entryKey(e.name, baseName), bytes);
    }
    storage_ = storage;
    return true;
}

#include "theme_package_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace {

constexpr int kHeaderSize = 20;
constexpr int kEntrySize = 208;

void putU32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (8 * i));
}

// Inverse of the reader's step: the reader subtracts the key with a mode other
// than 0 and adds it with mode 0.
void scramble(char* p, int n, quint8 mode, quint8 key)
{
    for (int i = 0; i < n; ++i)
        p[i] = char(mode != 0 ? quint8(p[i] + key) : quint8(p[i] - key));
}

}  // namespace

QByteArray buildThemePackage(const QVector<ThemePackageSource>& records, quint8 mode, quint8 key)
{
    QByteArray out(kHeaderSize, '\0');
    char* h = out.data();
    memcpy(h, "DBPAK", 6);
    memcpy(h + 6, "1.0", 4);
    putU32(h + 12, quint32(records.size()));
    h[16] = char(mode);
    h[17] = char(key);

    quint32 offset = quint32(kHeaderSize + kEntrySize * records.size());
    for (const ThemePackageSource& r : records) {
        char entry[kEntrySize] = {};
        const QByteArray name = r.name.toUtf8().left(150);
        memcpy(entry + 50, name.constData(), size_t(name.size()));
        putU32(entry + 200, quint32(r.data.size()));
        putU32(entry + 204, offset);
        scramble(entry, kEntrySize, mode, key);
        out.append(entry, kEntrySize);
        offset += quint32(r.data.size());
    }
    for (const ThemePackageSource& r : records) {
        QByteArray data = r.data;
        scramble(data.data(), data.size(), mode, key);
        out.append(data);
    }
    return out;
}

QVector<ThemePackageSource> collectFolder(const QString& folder, const QString& baseName, const QStringList& exclude)
{
    const QDir root(folder);
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = root.relativeFilePath(it.next());
        if (!exclude.contains(rel))
            paths << rel;
    }
    std::sort(paths.begin(), paths.end());

    QVector<ThemePackageSource> records;
    for (const QString& rel : qAsConst(paths)) {
        QFile f(root.filePath(rel));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        records.push_back({baseName + QLatin1Char('/') + rel, f.readAll()});
    }
    return records;
}

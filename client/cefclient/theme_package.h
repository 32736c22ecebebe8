#pragma once
// theme.pak: the web front-end in one file. A 20-byte header, a directory of
// 208-byte records and the entry data; directory and data are scrambled byte
// by byte with the key and direction the header carries. The package is read
// once into memory; every answer of the local resource server is a lookup.
//
// A package is outside input: every count, size and offset is checked against
// the file's size, so a damaged or hostile package is refused or cut short,
// never read past its end and never makes a huge allocation.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

struct ThemePackageHeader {
    char magic[6] = {};    // "DBPAK" + NUL
    char version[4] = {};  // "1.0" + NUL
    qint32 entryCount = 0;
    quint8 mode = 0;  // not 0: plain = stored - key; 0: plain = stored + key
    quint8 key = 0;
};

struct ThemePackageEntry {
    QString name;
    quint32 size = 0;
    quint32 offset = 0;
};

class ThemePackage {
public:
    static constexpr int kHeaderSize = 20;
    static constexpr int kEntrySize = 208;
    static constexpr int kNameOffset = 50;
    static constexpr int kNameSize = 150;

    // Reads the package at path. False (and an empty map) for a missing file,
    // a wrong magic, a count of 0 or less, or a wrong version.
    bool load(const QString& path);

    bool loaded() const { return loaded_; }
    const ThemePackageHeader& header() const { return header_; }
    const QVector<ThemePackageEntry>& entries() const { return entries_; }
    // The entries' bytes live in the package's own buffer: look, don't keep.
    const QHash<QString, QByteArray>& files() const { return files_; }
    // A copy of the entry's bytes that may outlive the package; a missing
    // path reads as empty bytes. The lookup never inserts.
    QByteArray file(const QString& path) const
    {
        const auto it = files_.constFind(path);
        return it == files_.constEnd() ? QByteArray() : QByteArray(it->constData(), it->size());
    }

    // The byte step that undoes the scrambling of one byte.
    static quint8 unscramble(quint8 stored, quint8 mode, quint8 key)
    {
        return mode != 0 ? quint8(stored - key) : quint8(stored + key);
    }
    // The key under which a record named `name` is stored in a package whose
    // file name without its last four characters is `baseName`.
    static QString entryKey(const QString& name, const QString& baseName);

private:
    bool loaded_ = false;
    ThemePackageHeader header_;
    QVector<ThemePackageEntry> entries_;
    QByteArray storage_;  // the unscrambled package; files_ point into it
    QHash<QString, QByteArray> files_;
};

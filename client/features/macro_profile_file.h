#pragma once
// Macro and profile files (".macro", ".profile"): the page's own JSON text,
// stored without being looked into. One layout for both, a QDataStream of
// version 14: the magic 0x0A0B0C0D (signed 32-bit), then the payload as a
// byte array (32-bit big-endian length, the bytes): the standard Base64 of
// the text's UTF-8 bytes, no line breaks. Nothing follows.
#include <QByteArray>
#include <QString>

#include <optional>

namespace macro_profile_file {

constexpr qint32 kMagic = 0x0A0B0C0D;

// The bytes of the file that stores text.
QByteArray encode(const QString& text);
// The text stored in the bytes of a file; none when the magic differs or the
// stream ends early (a file shorter than 4 bytes, a length beyond its end).
// Characters outside the Base64 alphabet are skipped and malformed UTF-8
// decodes to replacement characters; bytes after the payload are ignored.
std::optional<QString> decode(const QByteArray& bytes);

// Writes the file in one step (a failed write or commit leaves whatever was
// there before); false when it could not be written.
bool write(const QString& path, const QString& text);
// The text of the file at path; none as decode() says, an unreadable file
// reading as an empty one.
std::optional<QString> read(const QString& path);

// The file a save writes for the name the dialog gave back: every occurrence
// of extension (".macro" or ".profile", exact letter case) taken out of the
// file's name, which then ends with it once. Only the name changes, never the
// folder.
QString savedPath(const QString& path, const QString& extension);

}  // namespace macro_profile_file

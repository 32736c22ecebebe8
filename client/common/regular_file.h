#pragma once
// Reading a file that outside input names. Only a regular file is read: a
// FIFO would block the reader until someone writes to it, and a device has no
// end.
#include <QByteArray>
#include <QString>

// The bytes of path into *bytes when it is a regular file smaller than limit
// bytes; false for anything else (missing, a FIFO, a device, a folder, too
// large, unreadable). What the file held when it was opened is read: a file
// that grows meanwhile is not followed.
bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes);

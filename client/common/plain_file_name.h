#pragma once
// The plain-name rule: a name that outside input (the page, a download) gives
// a file of one of the program's folders is taken only when it names a file
// directly in that folder.
#include <QString>

// Not empty, not "." or "..", and free of path separators ("/" and "\"), the
// drive colon and control characters (NUL included).
bool isPlainFileName(const QString& name);

// A download's suggested name made plain: only the part after the last
// separator, colons and control characters turned into "_", and the leading
// dots and blanks that would hide the file or make it "." or ".." dropped.
// fallback when nothing is left.
QString plainFileName(const QString& suggested, const QString& fallback);

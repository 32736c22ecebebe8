#pragma once
// The folder-confinement rule: a path that outside input names (a firmware
// image, a file of an update package) is used only when it stays inside the
// folder it belongs to, after every part of it and every link already on disk
// has been followed.
#include <QString>

// The absolute path that path names inside folder, or the empty text when it
// would name anything else. path is relative to folder, or absolute; empty
// parts ("a//b") are skipped. Refused: a path with no part left; a part "." or
// "..", or one holding "\", ":" or a control character; an absolute path that
// does not lie below folder; an existing part (a folder on the way or the file
// itself) that is a symbolic link whose target lies outside folder or does not
// exist.
QString confinedPath(const QString& folder, const QString& path);

#pragma once
// The application folder's "update" folder: downloads land there without
// asking, firmware images are taken only from there, and update packages
// unpack into it.
#include <QString>

// <application folder>/update, or the folder a test set.
QString updateFolder();
// Replaces the update folder (tests); an empty text puts the default back.
void setUpdateFolder(const QString& folder);
// Creates the update folder when it is missing; false when it cannot be made.
bool ensureUpdateFolder();
// Whether this user can put a file into folder: a folder they may write
// into, or one missing that they may make (as ensureUpdateFolder would).
// Not so where the program is installed for everyone, as under /usr.
bool canWriteInto(const QString& folder);

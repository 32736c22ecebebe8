#pragma once
// Where a download goes. Names holding "macro", "rar" or "zip" (letter case
// as written) are the user's to place, through a save dialog; everything
// else is an update package and goes without asking into the update folder,
// under its suggested name made plain and never over a file already there.
#include <QSet>
#include <QString>

namespace download_target {

// True when the user chooses where the download goes.
bool asksWhereToSave(const QString& name);

// The suggested name as a plain file name ("download" when nothing is left).
QString plainName(const QString& suggested);

// folder + "/" + name, or, when a file of that name exists there or the path
// is in taken, the first free "stem (k).ext" (k = 1, 2, ...).
QString freePath(const QString& folder, const QString& name, const QSet<QString>& taken);

}  // namespace download_target

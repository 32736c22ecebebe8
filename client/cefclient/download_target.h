#pragma once
// Where a download goes. Only the portal's own downloads go without asking:
// those that a portal page started for the portal's content, named neither
// "macro", "rar" nor "zip" (letter case as written). They are update
// packages and go into the update folder, under their suggested name made
// plain and never over a file already there. Everything else (macros,
// archives, and whatever a page or frame of another origin downloads) is the
// user's to place, through a save dialog.
#include "cefclient/portal_origin.h"

#include <QSet>
#include <QString>
#include <QUrl>

namespace download_target {

// True when the user chooses where the download goes, by its name alone.
bool asksWhereToSave(const QString& name);

// Whether a download of downloadUrl, started on the page that shows pageUrl
// (empty when no page started it), is the portal's own.
bool isPortalDownload(const PortalOrigin& portal, const QUrl& pageUrl, const QUrl& downloadUrl);

// The suggested name as a plain file name ("download" when nothing is left).
QString plainName(const QString& suggested);

// folder + "/" + name, or, when a file of that name exists there or the path
// is in taken, the first free "stem (k).ext" (k = 1, 2, ...).
QString freePath(const QString& folder, const QString& name, const QSet<QString>& taken);

}  // namespace download_target

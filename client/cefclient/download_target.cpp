#include "cefclient/download_target.h"

#include "common/plain_file_name.h"

#include <QFileInfo>

namespace download_target {

bool asksWhereToSave(const QString& name)
{
    for (const char* word : {"macro", "rar", "zip"}) {
        if (name.contains(QLatin1String(word), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool isPortalDownload(const PortalOrigin& portal, const QUrl& pageUrl, const QUrl& downloadUrl)
{
    // Qt names the page that started a download but not its frame, and a
    // frame of another origin inside a portal page downloads what it links
    // to or makes itself. So the content's origin stands for the frame's: a
    // blob: URL carries the origin of the document that made it, and any
    // other URL is its own.
    const QUrl content = downloadUrl.scheme() == QLatin1String("blob") ? QUrl(downloadUrl.path()) : downloadUrl;
    const int someFrame = 1;  // not known to be the top frame
    return portal.allows(PortalOrigin::originOf(pageUrl), someFrame, PortalOrigin::originOf(content));
}

QString plainName(const QString& suggested) { return plainFileName(suggested, QStringLiteral("download")); }

QString freePath(const QString& folder, const QString& name, const QSet<QString>& taken)
{
    auto isFree = [&](const QString& path) {
        const QFileInfo info(path);
        return !info.exists() && !info.isSymLink() && !taken.contains(path);
    };
    const QString first = folder + QLatin1Char('/') + name;
    if (isFree(first))
        return first;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int k = 1;; ++k) {
        const QString candidate = folder + QLatin1Char('/') + stem + QStringLiteral(" (%1)").arg(k) + extension;
        if (isFree(candidate))
            return candidate;
    }
}

}  // namespace download_target

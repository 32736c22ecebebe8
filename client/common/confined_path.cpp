#include "common/confined_path.h"

#include "common/plain_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool isBelow(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

QString confinedPath(const QString& folder, const QString& path)
{
    if (folder.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    // The folder itself may be reached through a link; what lies in it is
    // judged by where it really is.
    const QString realRoot = QFileInfo(root).canonicalFilePath();

    QString relative = path;
    if (QDir::isAbsolutePath(path)) {
        // Only the separators are tidied: "." and ".." parts are refused below.
        const QString absolute = QDir::fromNativeSeparators(path).replace(QRegularExpression("/+"), "/");
        if (isBelow(absolute, root))
            relative = absolute.mid(root.size() + 1);
        else if (isBelow(absolute, realRoot))
            relative = absolute.mid(realRoot.size() + 1);
        else
            return QString();
    }

    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    for (const QString& part : parts) {
        if (!isPlainFileName(part))
            return QString();
    }

    QString current = root;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        if (info.isSymLink()) {
            // A dangling link would be followed when the file is created.
            if (!isBelow(info.canonicalFilePath(), realRoot))
                return QString();
        } else if (!info.exists()) {
            // Nothing below a missing part exists yet.
            return root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        }
    }
    return current;
}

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

#include "device_functions/appliers/screen_folder.h"

#include "common/plain_file_name.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex folderLock;  // guards overrideFolder
QString overrideFolder;

}  // namespace

QString screenFolder()
{
    {
        QMutexLocker lock(&folderLock);
        if (!overrideFolder.isEmpty())
            return overrideFolder;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/screen");
}

void setScreenFolder(const QString& folder)
{
    QMutexLocker lock(&folderLock);
    overrideFolder = folder;
}

bool isPlainScreenFileName(const QString& name)
{
    if (!isPlainFileName(name))
        return false;
    // The name also goes into the converter's parameter text.
    static const QString forbidden = QStringLiteral("\"'&=%");
    for (const QChar c : name) {
        if (c.isSpace() || forbidden.contains(c))
            return false;
    }
    return true;
}

QString screenFilePath(const QString& value)
{
    static const QString prefix = QStringLiteral("screen/");
    if (!value.startsWith(prefix))
        return QString();
    const QString name = value.mid(prefix.size());
    if (!isPlainScreenFileName(name))
        return QString();
    return screenFolder() + QLatin1Char('/') + name;
}

QString convertedScreenImagePath() { return screenFolder() + QStringLiteral("/temp_abc.bin"); }

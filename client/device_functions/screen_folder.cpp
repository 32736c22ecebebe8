#include "device_functions/screen_folder.h"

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
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    static const QString forbidden = QStringLiteral("/\\:\"'&=%");
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c))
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

#include "common/update_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex folderLock;  // guards overrideFolder
QString overrideFolder;

}  // namespace

QString updateFolder()
{
    {
        QMutexLocker lock(&folderLock);
        if (!overrideFolder.isEmpty())
            return overrideFolder;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/update");
}

void setUpdateFolder(const QString& folder)
{
    QMutexLocker lock(&folderLock);
    overrideFolder = folder;
}

bool ensureUpdateFolder() { return QDir().mkpath(updateFolder()); }

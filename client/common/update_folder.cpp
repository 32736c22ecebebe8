#include "common/update_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

bool canWriteInto(const QString& folder)
{
    // A missing folder is made in the nearest one that exists.
    QFileInfo at(QDir(folder).absolutePath());
    while (!at.exists() && !at.isRoot())
        at = QFileInfo(at.absolutePath());
    return at.isDir() && at.isWritable() && at.isExecutable();
}

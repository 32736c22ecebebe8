/*
 * Sends each openFolder() call through one process-wide atomic pointer, which starts at the
 * desktop opener and which installFolderOpener() swaps in a single step.
 */
#include "platform/desktop/folder_opener.h"

#include <QDesktopServices>
#include <QMutexLocker>
#include <QUrl>

#include <atomic>

namespace rvl {
namespace {

class DesktopFolderOpener : public FolderOpener {
public:
    bool openFolder(const QString& folder) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }
};

DesktopFolderOpener desktopOpener;
std::atomic<FolderOpener*> current{&desktopOpener};

}  // namespace

bool openFolder(const QString& folder) { return current.load()->openFolder(folder); }

FolderOpener* installFolderOpener(FolderOpener* opener)
{
    FolderOpener* previous = current.exchange(opener ? opener : &desktopOpener);
    // The built-in opener is reported as null, so passing the result back to this function
    // restores whichever opener was active before.
    return previous == &desktopOpener ? nullptr : previous;
}

bool RecordingFolderOpener::openFolder(const QString& folder)
{
    QMutexLocker lock(&mutex_);
    folders_ << folder;
    return true;
}

QStringList RecordingFolderOpener::folders() const
{
    QMutexLocker lock(&mutex_);
    return folders_;
}

}  // namespace rvl

#pragma once
// Folder-opening seam: a folder the program shows the user goes through
// openFolder(), which hands it to the desktop (QDesktopServices, as a
// local-file URL), so that tests record it instead of starting a file manager.
#include <QMutex>
#include <QString>
#include <QStringList>

namespace rvl {

class FolderOpener {
public:
    virtual ~FolderOpener() = default;
    virtual bool openFolder(const QString& folder) = 0;
};

bool openFolder(const QString& folder);

// Installs an opener for the whole process and returns the one it replaces;
// nullptr puts the real one back.
FolderOpener* installFolderOpener(FolderOpener* opener);

// Records each folder instead of opening it; installs itself for its lifetime.
class RecordingFolderOpener : public FolderOpener {
public:
    RecordingFolderOpener() : previous_(installFolderOpener(this)) {}
    ~RecordingFolderOpener() override { installFolderOpener(previous_); }
    bool openFolder(const QString& folder) override;
    QStringList folders() const;

private:
    mutable QMutex mutex_;  // guards folders_
    QStringList folders_;
    FolderOpener* previous_;
};

}  // namespace rvl

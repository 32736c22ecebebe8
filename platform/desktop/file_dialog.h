#pragma once
// File-dialog seam: every file dialog of the program goes through
// runFileDialog(), so that tests answer dialogs without a window and see what
// was asked. The real dialogs are the platform's file dialogs (QFileDialog),
// modal to their parent.
//
// For tests of the running program, RAVELIN_FILE_DIALOG_ANSWERS may name a
// text file whose lines answer the program's dialogs in order, one line per
// dialog: the chosen path (several for a many-file dialog, separated by "|"),
// an empty line cancels, and a dialog without a line left is cancelled. Unset
// (the default), the real dialogs ask the user.
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class QWidget;

namespace rvl {

struct FileDialogRequest {
    enum Kind { Open, OpenMany, Save };
    Kind kind = Open;
    QWidget* parent = nullptr;
    QString title;
    // The folder an open dialog starts in; for a save dialog the proposed
    // path (folder + "/" + name).
    QString start;
    QString filter;
    // For a save dialog: the extension (without its dot) given to a typed
    // name that has none, so that the dialog asks before it replaces the
    // file the program will write.
    QString defaultSuffix;
};

struct FileDialogAnswer {
    QStringList files;  // empty: cancelled
    QString folder;     // the folder the dialog showed last
    // The first file chosen; empty when the dialog was cancelled.
    QString file() const { return files.value(0); }
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual FileDialogAnswer run(const FileDialogRequest& request) = 0;
};

FileDialogAnswer runFileDialog(const FileDialogRequest& request);

// Installs dialogs for the whole process and returns the ones they replace;
// nullptr puts the real dialogs back.
FileDialogs* installFileDialogs(FileDialogs* dialogs);

// Answers each dialog with the next answer given, or cancels it when none is
// left, and records what was asked; installs itself for its lifetime. The
// folder of an answer is the one given with it, else that of its first file,
// else the one the dialog started in.
class AnsweringFileDialogs : public FileDialogs {
public:
    AnsweringFileDialogs();
    ~AnsweringFileDialogs() override;
    // The next dialog chooses files (an empty list cancels it); folderShown
    // is where the user had gone when the dialog ended.
    void answer(const QStringList& files, const QString& folderShown = QString());
    FileDialogAnswer run(const FileDialogRequest& request) override;
    QList<FileDialogRequest> requests() const;

private:
    mutable QMutex mutex_;  // guards answers_ and requests_
    QList<FileDialogAnswer> answers_;
    QList<FileDialogRequest> requests_;
    FileDialogs* previous_;
};

// At start-up: answers the dialogs from the file RAVELIN_FILE_DIALOG_ANSWERS
// names, when it is set.
void installFileDialogsFromEnvironment();

}  // namespace rvl

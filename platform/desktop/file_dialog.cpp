#include "platform/desktop/file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

namespace rvl {
namespace {

// Where a dialog answered without a window was: the folder of its first file,
// else the one it started in.
QString folderOf(const FileDialogAnswer& answer, const FileDialogRequest& request)
{
    return answer.files.isEmpty() ? request.start : QFileInfo(answer.files.first()).path();
}

class RealFileDialogs : public FileDialogs {
public:
    FileDialogAnswer run(const FileDialogRequest& request) override
    {
        QString folder = request.start;
        QString name;
        if (request.kind == FileDialogRequest::Save && !QFileInfo(request.start).isDir()) {
            folder = QFileInfo(request.start).path();
            name = QFileInfo(request.start).fileName();
        }
        QFileDialog dialog(request.parent, request.title, folder, request.filter);
        dialog.setAcceptMode(request.kind == FileDialogRequest::Save ? QFileDialog::AcceptSave
                                                                      : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.kind == FileDialogRequest::Save      ? QFileDialog::AnyFile
                           : request.kind == FileDialogRequest::OpenMany ? QFileDialog::ExistingFiles
                                                                         : QFileDialog::ExistingFile);
        if (!name.isEmpty())
            dialog.selectFile(name);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // Replacing a file the user did not mean would lose it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        FileDialogAnswer answer;
        if (dialog.exec() == QDialog::Accepted)
            answer.files = dialog.selectedFiles();
        answer.folder = dialog.directory().absolutePath();
        return answer;
    }
};

// The dialogs of a run whose answers come from a file, line by line.
class ScriptedFileDialogs : public FileDialogs {
public:
    explicit ScriptedFileDialogs(const QString& file)
    {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            lines_ = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    }
    FileDialogAnswer run(const FileDialogRequest& request) override
    {
        QMutexLocker lock(&mutex_);
        const QString line = next_ < lines_.size() ? lines_.at(next_++) : QString();
        FileDialogAnswer answer;
        answer.files = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        answer.folder = folderOf(answer, request);
        return answer;
    }

private:
    QMutex mutex_;  // guards next_
    QStringList lines_;
    int next_ = 0;
};

RealFileDialogs realDialogs;
std::atomic<FileDialogs*> current{&realDialogs};

}  // namespace

FileDialogAnswer runFileDialog(const FileDialogRequest& request) { return current.load()->run(request); }

FileDialogs* installFileDialogs(FileDialogs* dialogs)
{
    FileDialogs* previous = current.exchange(dialogs ? dialogs : &realDialogs);
    return previous == &realDialogs ? nullptr : previous;
}

AnsweringFileDialogs::AnsweringFileDialogs() : previous_(installFileDialogs(this)) {}

AnsweringFileDialogs::~AnsweringFileDialogs() { installFileDialogs(previous_); }

void AnsweringFileDialogs::answer(const QStringList& files, const QString& folderShown)
{
    QMutexLocker lock(&mutex_);
    answers_.push_back({files, folderShown});
}

FileDialogAnswer AnsweringFileDialogs::run(const FileDialogRequest& request)
{
    QMutexLocker lock(&mutex_);
    requests_.push_back(request);
    FileDialogAnswer answer;
    if (!answers_.isEmpty())
        answer = answers_.takeFirst();
    if (answer.folder.isEmpty())
        answer.folder = folderOf(answer, request);
    return answer;
}

QList<FileDialogRequest> AnsweringFileDialogs::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

void installFileDialogsFromEnvironment()
{
    const QString file = qEnvironmentVariable("RAVELIN_FILE_DIALOG_ANSWERS");
    if (file.isEmpty())
        return;
    // Lives as long as the process: dialogs may be asked for until its end.
    static ScriptedFileDialogs scripted(file);
    installFileDialogs(&scripted);
}

}  // namespace rvl

#pragma once
// Launch seam: every program the system starts and every URL it hands to the
// desktop goes through here, so that tests can record the starts instead of
// making them.
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <memory>

namespace rvl {

// A program started beside this one and watched, never waited for: its
// standard input is closed at once, its output goes to this program's own,
// and it is ended when its handle goes.
class StartedProgram {
public:
    virtual ~StartedProgram() = default;
    virtual bool running() const = 0;
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts program detached with the arguments, each passed as one argument
    // and never parsed as a command line.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Hands the URL to the desktop's default handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts program in workingFolder with the arguments (each one argument,
    // never parsed as a command line); null when it could not be started.
    virtual std::unique_ptr<StartedProgram> start(const QString& program, const QStringList& arguments,
                                                  const QString& workingFolder) = 0;
};

bool startDetached(const QString& program, const QStringList& arguments = {});
bool openUrl(const QUrl& url);
std::unique_ptr<StartedProgram> start(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder);

// Installs a launcher for the whole process and returns the one it replaces;
// nullptr puts the real launcher back.
Launcher* installLauncher(Launcher* launcher);

struct LaunchRecord {
    QString program;  // "openUrl" for URLs
    QStringList arguments;
    QString workingFolder = QString();  // only for watched starts
    bool operator==(const LaunchRecord& o) const
    {
        return program == o.program && arguments == o.arguments && workingFolder == o.workingFolder;
    }
};

// Records each start instead of making it; installs itself for its lifetime.
// A watched start runs until finishStarted() (or fails when refuseStarts is
// set).
class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() : previous_(installLauncher(this)) {}
    ~RecordingLauncher() override { installLauncher(previous_); }
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
    std::unique_ptr<StartedProgram> start(const QString& program, const QStringList& arguments,
                                          const QString& workingFolder) override;
    QList<LaunchRecord> records() const;
    // Every program started so far ends.
    void finishStarted();
    void refuseStarts(bool refuse);

private:
    mutable QMutex mutex_;  // guards records_, refuse_ and running_
    QList<LaunchRecord> records_;
    bool refuse_ = false;
    // One flag per watched start, shared with its handle.
    QList<std::shared_ptr<std::atomic<bool>>> running_;
    Launcher* previous_;
};

}  // namespace rvl

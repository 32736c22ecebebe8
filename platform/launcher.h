#pragma once
// Launch seam: every program the system starts and every URL it hands to the
// desktop goes through here, so that tests can record the starts instead of
// making them.
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace rvl {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts program detached with the arguments, each passed as one argument
    // and never parsed as a command line.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Hands the URL to the desktop's default handler.
    virtual bool openUrl(const QUrl& url) = 0;
};

bool startDetached(const QString& program, const QStringList& arguments = {});
bool openUrl(const QUrl& url);

// Installs a launcher for the whole process and returns the one it replaces;
// nullptr puts the real launcher back.
Launcher* installLauncher(Launcher* launcher);

struct LaunchRecord {
    QString program;  // "openUrl" for URLs
    QStringList arguments;
    bool operator==(const LaunchRecord& o) const { return program == o.program && arguments == o.arguments; }
};

// Records each start instead of making it; installs itself for its lifetime.
class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() : previous_(installLauncher(this)) {}
    ~RecordingLauncher() override { installLauncher(previous_); }
    bool startDetached(const QString& program, const QStringList& arguments) override;
    bool openUrl(const QUrl& url) override;
    QList<LaunchRecord> records() const;

private:
    mutable QMutex mutex_;  // guards records_
    QList<LaunchRecord> records_;
    Launcher* previous_;
};

}  // namespace rvl

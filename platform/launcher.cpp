#include "platform/launcher.h"

#include <QMutexLocker>
#include <QProcess>

#include <atomic>

namespace rvl {
namespace {

class RealLauncher : public Launcher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool openUrl(const QUrl& url) override
    {
        // What the desktop services do on this platform, without needing a
        // GUI library in this layer.
        return QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
    }
};

RealLauncher realLauncher;
std::atomic<Launcher*> current{&realLauncher};

}  // namespace

bool startDetached(const QString& program, const QStringList& arguments)
{
    return current.load()->startDetached(program, arguments);
}

bool openUrl(const QUrl& url) { return current.load()->openUrl(url); }

Launcher* installLauncher(Launcher* launcher)
{
    Launcher* previous = current.exchange(launcher ? launcher : &realLauncher);
    return previous == &realLauncher ? nullptr : previous;
}

bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    QMutexLocker lock(&mutex_);
    records_.push_back({program, arguments});
    return true;
}

bool RecordingLauncher::openUrl(const QUrl& url)
{
    QMutexLocker lock(&mutex_);
    records_.push_back({"openUrl", {url.toString()}});
    return true;
}

QList<LaunchRecord> RecordingLauncher::records() const
{
    QMutexLocker lock(&mutex_);
    return records_;
}

}  // namespace rvl

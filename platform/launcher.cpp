#include "platform/launcher.h"

#include <QMutexLocker>
#include <QProcess>

#include <atomic>

namespace rvl {
namespace {

class WatchedProcess : public StartedProgram {
public:
    bool start(const QString& program, const QStringList& arguments, const QString& workingFolder)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setWorkingDirectory(workingFolder);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QIODevice::ReadWrite);
        // A program that cannot be run fails here at once; nothing waits
        // for one that runs.
        if (!process_.waitForStarted(5000))
            return false;
        process_.closeWriteChannel();
        return true;
    }
    bool running() const override { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;
};

class RecordedProgram : public StartedProgram {
public:
    explicit RecordedProgram(std::shared_ptr<std::atomic<bool>> running) : running_(std::move(running)) {}
    bool running() const override { return running_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> running_;
};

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
    std::unique_ptr<StartedProgram> start(const QString& program, const QStringList& arguments,
                                          const QString& workingFolder) override
    {
        auto process = std::make_unique<WatchedProcess>();
        if (!process->start(program, arguments, workingFolder))
            return nullptr;
        return process;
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

std::unique_ptr<StartedProgram> start(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder)
{
    return current.load()->start(program, arguments, workingFolder);
}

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

std::unique_ptr<StartedProgram> RecordingLauncher::start(const QString& program, const QStringList& arguments,
                                                        const QString& workingFolder)
{
    QMutexLocker lock(&mutex_);
    records_.push_back({program, arguments, workingFolder});
    if (refuse_)
        return nullptr;
    auto running = std::make_shared<std::atomic<bool>>(true);
    running_.push_back(running);
    return std::make_unique<RecordedProgram>(running);
}

void RecordingLauncher::finishStarted()
{
    QMutexLocker lock(&mutex_);
    for (const auto& running : qAsConst(running_))
        running->store(false);
    running_.clear();
}

void RecordingLauncher::refuseStarts(bool refuse)
{
    QMutexLocker lock(&mutex_);
    refuse_ = refuse;
}

QList<LaunchRecord> RecordingLauncher::records() const
{
    QMutexLocker lock(&mutex_);
    return records_;
}

}  // namespace rvl

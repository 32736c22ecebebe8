// Start-up and idle cost of the real program against a bare web view showing
// the same start page from the same theme package, both measured in this run.
//
// Start-up: from the process start to the start page's load end (the page's
// own performance.timing.loadEventEnd, read over the remote debugging port).
// Idle: CPU time and wake-ups (context switches) of the process over 10 s
// with its window hidden and no page activity.
//
// The bench program is its own baseline: started with --baseline it is the
// bare view.
#include "cefclient/client_app.h"
#include "cefclient/theme_package.h"
#include "tests/application/devtools_client.h"
#include "tests/application/program_environment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

namespace {

const char* const kStartUrl = "ravelin://portal/local/Halvard/client.html";
const char* const kHideTitle = "ravelin-bench-hide";

// ---- the baseline process: a bare view, the package served as it is

class PackageHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit PackageHandler(const ThemePackage& package) : package_(package) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QString path = job->requestUrl().path().mid(QStringLiteral("/local/").size());
        const QByteArray body = package_.file(path);
        if (body.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(body);
        job->reply(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8(), buffer);
    }

private:
    const ThemePackage& package_;
};

int runBaseline(int argc, char** argv)
{
    ClientApp().prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ThemePackage package;
    package.load(RAVELIN_APP_DIR "/theme.pak");
    PackageHandler handler(package);
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(ClientApp::kScheme, &handler);
    QWebEngineView view;
    view.resize(1200, 800);
    // A page may not close a window it did not open, so the bench asks the
    // bare view to hide through the page's title.
    QObject::connect(view.page(), &QWebEnginePage::titleChanged, &view, [&view](const QString& title) {
        if (title == QLatin1String(kHideTitle))
            view.hide();
    });
    view.load(QUrl(kStartUrl));
    view.show();
    return app.exec();
}

// ---- measuring a process from outside

struct Run {
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    qint64 startedAtMs = 0;
    DevToolsClient page;
};

QUrl pageSocket(Run& run, QDeadlineTimer deadline)
{
    return DevToolsClient::findPage(
        run.port, "/client.html", deadline, [&run] { return run.process.state() == QProcess::Running; },
        [&run] { run.process.waitForFinished(20); });
}

// Starts the program (or the baseline) in folders of its own and returns once
// its start page has loaded; false when it did not within a minute.
bool startAndLoad(Run& run, bool baseline)
{
    run.port = freeLocalPort();
    QProcessEnvironment env = programEnvironment(run.dir.path());
    env.insert("RAVELIN_DEVICES", RAVELIN_SOURCE_DIR "/resources/demo/devices.json");
    env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QString("127.0.0.1:%1").arg(run.port));
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.startedAtMs = QDateTime::currentMSecsSinceEpoch();
    if (baseline)
        run.process.start(QCoreApplication::applicationFilePath(), {"--baseline"});
    else
        run.process.start(RAVELIN_APP_DIR "/Ravelin", QStringList());
    if (!run.process.waitForStarted(10000))
        return false;
    const QUrl socket = pageSocket(run, QDeadlineTimer(60000));
    if (!socket.isValid() || !run.page.connectTo(socket, QDeadlineTimer(10000)))
        return false;
    return run.page.evaluateOnceReady(R"(new Promise(function (resolve) {
            (function done() {
                if (performance.timing.loadEventEnd > 0) resolve('loaded'); else setTimeout(done, 20);
            })();
        }))", QDeadlineTimer(60000), [&run] { run.process.waitForFinished(20); }).toString() == "loaded";
}

double loadEndMs(Run& run)
{
    return run.page.evaluate("performance.timing.loadEventEnd", QDeadlineTimer(10000)).toDouble() - run.startedAtMs;
}

void stop(Run& run)
{
    run.process.terminate();
    if (!run.process.waitForFinished(10000))
        run.process.kill();
    run.process.waitForFinished(5000);
}

// startAndLoad, or the benchmark marked as failed and the process ended.
bool startOrSkip(benchmark::State& state, Run& run, bool baseline)
{
    if (startAndLoad(run, baseline))
        return true;
    state.SkipWithError("start page did not load");
    stop(run);
    return false;
}

struct ProcessCost {
    double cpuSeconds = 0;
    qint64 switches = 0;
};

// CPU time and context switches of every thread of the process so far.
ProcessCost costOf(qint64 pid)
{
    ProcessCost cost;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            cost.cpuSeconds = (fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
    }
    for (const QString& task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QString("/proc/%1/task/%2/status").arg(pid).arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                cost.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return cost;
}

// Runs the event loop of this process for ms without busy waiting.
void idleFor(QProcess& process, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && process.state() == QProcess::Running)
        process.waitForFinished(int(ms - timer.elapsed()));
}

void BM_StartUpToLoadEnd(benchmark::State& state)
{
    double program = 0, baseline = 0;
    int rounds = 0;
    for (auto _ : state) {
        // Alternating rounds, so that a slower moment of the machine hits both.
        for (bool isBaseline : {true, false}) {
            Run run;
            if (!startOrSkip(state, run, isBaseline))
                return;
            (isBaseline ? baseline : program) += loadEndMs(run);
            stop(run);
        }
        ++rounds;
    }
    state.counters["program_ms"] = program / rounds;
    state.counters["baseline_ms"] = baseline / rounds;
    state.counters["ratio"] = program / baseline;
}
BENCHMARK(BM_StartUpToLoadEnd)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IdleTenSeconds(benchmark::State& state)
{
    for (auto _ : state) {
        ProcessCost cost[2];
        for (bool isBaseline : {true, false}) {
            Run run;
            if (!startOrSkip(state, run, isBaseline))
                return;
            // Painting goes on for a while after the load end, and a view
            // hidden in the middle of it leaves the web engine's compositor
            // ticking at 60 Hz, in the bare view as much as in the program:
            // hide once the page has settled.
            idleFor(run.process, 1500);
            // Hidden window: the program's own "close" hides it; the bare
            // view hides itself when the page asks.
            run.page.evaluate(isBaseline ? QString("document.title = '%1'; 'hidden'").arg(kHideTitle)
                                         : QString("ClientRequest({request: JSON.stringify({FuncName: 'CloseX'})}); 'hidden'"),
                              QDeadlineTimer(10000));
            idleFor(run.process, 1000);
            const ProcessCost before = costOf(run.process.processId());
            idleFor(run.process, 10000);
            const ProcessCost after = costOf(run.process.processId());
            cost[isBaseline ? 0 : 1] = {after.cpuSeconds - before.cpuSeconds, after.switches - before.switches};
            stop(run);
        }
        state.counters["program_cpu_ms"] = cost[1].cpuSeconds * 1000;
        state.counters["baseline_cpu_ms"] = cost[0].cpuSeconds * 1000;
        state.counters["program_wakeups"] = double(cost[1].switches);
        state.counters["baseline_wakeups"] = double(cost[0].switches);
        state.counters["wakeup_ratio"] = cost[0].switches ? double(cost[1].switches) / cost[0].switches : 0;
    }
}
BENCHMARK(BM_IdleTenSeconds)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--baseline")
        return runBaseline(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// Start-up, idle and page request cost of the real program against a bare web
// view showing the same start page from the same theme package, both measured
// in this run.
//
// Start-up: from the process start to the start page's load end (the page's
// own performance.timing.loadEventEnd, read over the remote debugging port).
// Idle: CPU time and wake-ups (context switches) of the process over 10 s
// with its window hidden and no page activity.
// Page request: a loop of sequential "IsFirstStart" requests from the start
// page, each sent once the answer to the one before is back, against the same
// loop of QWebChannel method calls with a reply in the bare view (an echo
// object on its page's channel); timed in the page (aim: at most 1.1).
// Memory at rest: the private pages (Private_Clean + Private_Dirty) of the
// process and every process it started, 10 s after the start page's load end
// with the window shown (aim: at most 1.05).
//
// The bench program is its own baseline: started with --baseline it is the
// bare view.
#include "cefclient/client_app.h"
#include "cefclient/theme_package.h"
#include "echo_channel.h"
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
#include <QHash>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <initializer_list>
#include <vector>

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

// What a page of the bare view calls over its channel.
class Echo : public QObject {
    Q_OBJECT
public slots:
    QString echo(const QString& text) { return text; }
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
    QWebEngineProfile::defaultProfile()->scripts()->insert(echoChannelScript());
    QWebEngineView view;
    view.resize(1200, 800);
    QWebChannel channel;
    Echo echo;
    channel.registerObject("echo", &echo);
    view.page()->setWebChannel(&channel);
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

// What /proc/<pid>/stat tells of a process: its parent and the CPU time of
// all its threads so far (user and system). False when it cannot be read.
struct ProcessStat {
    qint64 parent = 0;
    double cpuSeconds = 0;
};
bool readStat(qint64 pid, ProcessStat& stat)
{
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    QFile file(QString("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // The fields after the command's name, which may hold blanks and ")".
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() <= 12)
        return false;
    stat.parent = fields[1].toLongLong();
    stat.cpuSeconds = (fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
    return true;
}

// The sum of the numbers on the lines of a /proc text file that begin with
// one of names ("voluntary_ctxt_switches:", "Private_Dirty:" ...); 0 when the
// file cannot be read.
qint64 sumOfFields(const QString& path, std::initializer_list<const char*> names)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 sum = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        for (const char* name : names) {
            if (line.startsWith(name))
                sum += line.mid(int(qstrlen(name))).simplified().split(' ').value(0).toLongLong();
        }
    }
    return sum;
}

// CPU time and context switches of every thread of the process so far.
ProcessCost costOf(qint64 pid)
{
    ProcessCost cost;
    ProcessStat stat;
    if (readStat(pid, stat))
        cost.cpuSeconds = stat.cpuSeconds;
    for (const QString& task : QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        cost.switches += sumOfFields(QString("/proc/%1/task/%2/status").arg(pid).arg(task),
                                     {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"});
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

// The process and every process it started (the browser's zygote, renderers
// and GPU process), each with its stat line.
QHash<qint64, ProcessStat> processTree(qint64 pid)
{
    QHash<qint64, ProcessStat> all;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 p = entry.toLongLong(&isPid);
        ProcessStat stat;
        if (isPid && readStat(p, stat))
            all.insert(p, stat);
    }
    QHash<qint64, ProcessStat> tree;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        for (qint64 p = it.key(); p > 1; p = all.value(p).parent) {
            if (p == pid) {
                tree.insert(it.key(), it.value());
                break;
            }
        }
    }
    return tree;
}

// CPU time of a process and every process it started, so far.
double treeCpuSeconds(qint64 pid)
{
    double total = 0;
    for (const ProcessStat& stat : processTree(pid))
        total += stat.cpuSeconds;
    return total;
}

// The private pages (Private_Clean + Private_Dirty, the unique set size) of
// a process and of its whole tree, in MB. A page that another process maps
// too is not private: pages of libraries that other programs of the machine
// have in use count less, so the figures are steadiest on a quiet machine.
struct PrivateMemory {
    double process = 0;
    double tree = 0;
};
PrivateMemory privateMemory(qint64 pid)
{
    PrivateMemory mb;
    const QHash<qint64, ProcessStat> tree = processTree(pid);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const double own =
            sumOfFields(QString("/proc/%1/smaps_rollup").arg(it.key()), {"Private_Clean:", "Private_Dirty:"}) / 1024.0;
        mb.tree += own;
        if (it.key() == pid)
            mb.process = own;
    }
    return mb;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_MemoryAtRest(benchmark::State& state)
{
    std::vector<double> ours, bare, ratios, browserRatios;
    for (auto _ : state) {
        // One at a time, so that neither shares pages with the other.
        PrivateMemory mb[2];
        for (bool isBaseline : {true, false}) {
            Run run;
            if (!startOrSkip(state, run, isBaseline))
                return;
            idleFor(run.process, 10000);
            mb[isBaseline ? 0 : 1] = privateMemory(run.process.processId());
            stop(run);
        }
        bare.push_back(mb[0].tree);
        ours.push_back(mb[1].tree);
        ratios.push_back(mb[1].tree / mb[0].tree);
        browserRatios.push_back(mb[1].process / mb[0].process);
    }
    state.counters["program_mb"] = median(ours);
    state.counters["baseline_mb"] = median(bare);
    state.counters["ratio"] = median(ratios);
    // The program's own process against the bare view's: the native side
    // beside the same browser.
    state.counters["browser_ratio"] = median(browserRatios);
}
BENCHMARK(BM_MemoryAtRest)->Iterations(3)->Unit(benchmark::kSecond);

// Microseconds per trip of `trips` sequential calls made by `call` (a
// function of one callback) in the page, timed there.
double tripMicroseconds(Run& run, const QString& call, int trips)
{
    return run.page.evaluate(QString(R"(new Promise(function (resolve) {
            var call = %1, n = %2, i = 0, start = performance.now();
            (function next() {
                if (i++ === n) { resolve((performance.now() - start) * 1000 / n); return; }
                call(next);
            })();
        }))").arg(call).arg(trips), QDeadlineTimer(60000)).toDouble();
}

void BM_PageRequestRoundTrip(benchmark::State& state)
{
    constexpr int kTrips = 200;
    const QString request = R"(function (done) {
            ClientRequest({request: '{"FuncName":"IsFirstStart"}', onSuccess: done});
        })";
    const QString echo = "function (done) { window.echo.echo('ping', done); }";
    Run program, baseline;
    if (!startOrSkip(state, program, false))
        return;
    if (!startOrSkip(state, baseline, true)) {
        stop(program);
        return;
    }
    if (baseline.page.evaluateOnceReady(R"(new Promise(function (resolve, reject) {
            if (window.echo) resolve('ready'); else reject('no channel yet');
        }))", QDeadlineTimer(30000), [&baseline] { baseline.process.waitForFinished(20); }).toString() != "ready") {
        state.SkipWithError("the bare view's channel did not connect");
    } else {
        // The program's page reads its devices after its load end: both
        // settle first, as in the idle figure.
        idleFor(program.process, 1500);
        // Warm both, then alternate short rounds, so that a busy moment of
        // the machine falls on a pair of rounds alike: the ratio is the
        // median of the pairs' ratios, the times the medians of the rounds.
        tripMicroseconds(program, request, kTrips);
        tripMicroseconds(baseline, echo, kTrips);
        std::vector<double> ours, bare, ratios;
        const double cpuBefore[2] = {treeCpuSeconds(program.process.processId()),
                                     treeCpuSeconds(baseline.process.processId())};
        for (auto _ : state) {
            bare.push_back(tripMicroseconds(baseline, echo, kTrips));
            ours.push_back(tripMicroseconds(program, request, kTrips));
            ratios.push_back(ours.back() / bare.back());
        }
        const double trips = double(ours.size()) * kTrips / 1e6;
        state.counters["program_us"] = median(ours);
        state.counters["baseline_us"] = median(bare);
        state.counters["ratio"] = median(ratios);
        // CPU time per trip in the program's (or the bare view's) processes.
        state.counters["program_cpu_us"] = (treeCpuSeconds(program.process.processId()) - cpuBefore[0]) / trips;
        state.counters["baseline_cpu_us"] = (treeCpuSeconds(baseline.process.processId()) - cpuBefore[1]) / trips;
    }
    stop(program);
    stop(baseline);
}
BENCHMARK(BM_PageRequestRoundTrip)->Iterations(60)->Unit(benchmark::kMillisecond);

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

#include "startup_bench.moc"

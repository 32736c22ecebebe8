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
// with the window shown (and the engine's own clean-up after the page's start
// done), the bare view showing the same page with the same content from the
// program's answers (aim: at most 1.05).
//
// The baseline is the bare view of bare_view.h, a program of its own.
#include "bare_view.h"
#include "page_replay.h"
#include "tests/application/devtools_client.h"
#include "tests/application/program_environment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- measuring a process from outside

// A process of the program (or the baseline), ended when the run goes.
struct Run {
    ~Run()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }

    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
    qint64 startedAtMs = 0;
    DevToolsClient page;
    QStringList baselineOptions;  // of the bare view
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
        run.process.start(RAVELIN_BINARY_DIR "/bench/bare_view", run.baselineOptions);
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

// startAndLoad, or the benchmark marked as failed.
bool startOrSkip(benchmark::State& state, Run& run, bool baseline)
{
    if (startAndLoad(run, baseline))
        return true;
    state.SkipWithError("start page did not load");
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
            run.page.evaluate(isBaseline ? QString("document.title = '%1'; 'hidden'").arg(bare_view::kHideTitle)
                                         : QString("ClientRequest({request: JSON.stringify({FuncName: 'CloseX'})}); 'hidden'"),
                              QDeadlineTimer(10000));
            idleFor(run.process, 1000);
            const ProcessCost before = costOf(run.process.processId());
            idleFor(run.process, 10000);
            const ProcessCost after = costOf(run.process.processId());
            cost[isBaseline ? 0 : 1] = {after.cpuSeconds - before.cpuSeconds, after.switches - before.switches};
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

// ---- the bare view's answers, learnt from the program

// Keeps every page event that reaches the program's page in window.__learnt,
// read off the channel's wire before the page bridge gets it: the page's own
// functions are registered first and so hold the events' names.
const char* const kEventRecorder = R"((function () {
        if (window.__learnt)
            return 'ready';
        var learnt = window.__learnt = {events: [], last: 0};
        var wire = qt.webChannelTransport, inner = wire.onmessage;
        wire.onmessage = function (message) {
            try {
                var m = typeof message.data === 'string' ? JSON.parse(message.data) : message.data;
                // The bridge's event signal: (through frame, owner frame,
                // registration, name, arguments).
                if (m && m.type === 1 && Array.isArray(m.args) && m.args.length === 5
                    && typeof m.args[3] === 'string') {
                    learnt.events.push({name: m.args[3], args: m.args[4]});
                    learnt.last = performance.now();
                }
            } catch (e) {
            }
            return inner.call(this, message);
        };
        return 'ready';
    })())";

// One request to the program's page: its answer and the events that came
// before it went quiet for half a second (three seconds for no answer at all).
const char* const kAskProgram = R"(new Promise(function (resolve) {
        var learnt = window.__learnt, got = {answer: 'none', code: 0, text: '', events: []};
        var start = performance.now(), answered = false;
        learnt.events = got.events;
        learnt.last = start;
        function answer(kind, code, text) {
            got.answer = kind; got.code = code; got.text = String(text);
            answered = true;
            learnt.last = performance.now();
        }
        ClientRequest({request: %1, onSuccess: function (text) { answer('success', 0, text); },
                       onFailure: function (code, text) { answer('failure', code, text); }});
        (function settle() {
            var now = performance.now();
            if (answered || got.events.length ? now - learnt.last >= 500 : now - start >= 3000)
                resolve(JSON.stringify(got));
            else
                setTimeout(settle, 50);
        })();
    }))";

// The requests the bare view's page made, once they have stopped coming for
// two seconds.
const char* const kAskedRequests = R"(new Promise(function (resolve) {
        var n = -1, start = performance.now(), since = start;
        (function poll() {
            var now = performance.now();
            if (window.__replayAsked.length !== n) {
                n = window.__replayAsked.length;
                since = now;
            }
            if (now - start >= 3000 && now - since >= 2000)
                resolve(JSON.stringify(window.__replayAsked));
            else
                setTimeout(poll, 100);
        })();
    }))";

// The regular files that a process tree maps.
QSet<QString> mappedFiles(qint64 pid)
{
    QSet<QString> files;
    for (qint64 p : processTree(pid).keys()) {
        QFile maps(QString("/proc/%1/maps").arg(p));
        if (!maps.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const int path = line.indexOf(" /");
            if (path >= 0 && !line.endsWith(" (deleted)") && !line.mid(path + 1).startsWith("/dev/"))
                files.insert(QString::fromLocal8Bit(line.mid(path + 1)));
        }
    }
    return files;
}

// Every page of the files, mapped into this process for as long as it lives.
class HeldFiles {
public:
    explicit HeldFiles(const QSet<QString>& paths)
    {
        for (const QString& path : paths) {
            const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0)
                continue;
            if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
                void* at = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
                if (at != MAP_FAILED)
                    maps_.push_back({at, size_t(st.st_size)});
            }
            close(fd);
        }
    }
    ~HeldFiles()
    {
        for (const auto& m : maps_)
            munmap(m.first, m.second);
    }
    HeldFiles(const HeldFiles&) = delete;
    HeldFiles& operator=(const HeldFiles&) = delete;

private:
    std::vector<std::pair<void*, size_t>> maps_;
};

// What the bare view needs to show the program's start page: the answer
// table's file, the options that give it the program page's size and zoom,
// and the files that both trees map.
struct ReplaySetup {
    QString tablePath;
    QStringList viewOptions;
    QSet<QString> sharedFiles;
};

// The bare view's answer table: rounds of the bare view on the table so far,
// each followed by a fresh program asked the reading requests that the bare
// view's page made and the table did not hold, until a round brings none.
// False (and why) when the table could not be written, a process did not
// start or the requests did not settle.
bool learnReplayTable(ReplaySetup& setup, QString& why)
{
    const QString& path = setup.tablePath;
    QStringList& viewOptions = setup.viewOptions;
    QSet<QString> bareFiles, programFiles;
    ReplayTable table;
    QSet<QString> refused;
    for (int round = 0; round < 6; ++round) {
        if (!saveReplayTable(table, path)) {
            why = "the table could not be written";
            return false;
        }
        QStringList fresh;
        {
            Run bare;
            bare.baselineOptions = QStringList{"--replay", path} + viewOptions;
            if (!startAndLoad(bare, true)) {
                why = "the bare view's start page did not load";
                return false;
            }
            const QJsonArray asked = QJsonDocument::fromJson(
                bare.page.evaluate(kAskedRequests, QDeadlineTimer(60000)).toString().toUtf8()).array();
            bareFiles = mappedFiles(bare.process.processId());
            for (const QJsonValue& v : asked) {
                const QString request = v.toString();
                if (table.contains(request) || refused.contains(request) || fresh.contains(request))
                    continue;
                if (isReadingRequest(request)) {
                    fresh << request;
                } else {
                    refused.insert(request);
                    fprintf(stderr, "startup_bench: the start page asked what is not only reading, left "
                                    "unanswered: %s\n", qPrintable(request.left(200)));
                }
            }
        }
        if (fresh.isEmpty() && !viewOptions.isEmpty()) {
            setup.sharedFiles = bareFiles & programFiles;
            return true;
        }
        Run program;
        if (!startAndLoad(program, false)) {
            why = "the program's start page did not load";
            return false;
        }
        // The page's own start requests are answered first.
        idleFor(program.process, 3000);
        // The program zooms its page to the screen: the page's pixel ratio
        // is its zoom (the offscreen screen's own ratio is 1).
        viewOptions = program.page.evaluate(
            "['--size', outerWidth + 'x' + outerHeight, '--zoom', String(devicePixelRatio)]", QDeadlineTimer(10000))
                          .toVariant().toStringList();
        programFiles = mappedFiles(program.process.processId());
        program.page.evaluate(kEventRecorder, QDeadlineTimer(10000));
        for (const QString& request : qAsConst(fresh)) {
            const QJsonObject got = QJsonDocument::fromJson(
                program.page.evaluate(QString(kAskProgram).arg(jsText(request)), QDeadlineTimer(60000))
                    .toString().toUtf8()).object();
            if (got.isEmpty()) {
                why = "the program did not take a request: " + request.left(200);
                return false;
            }
            table.insert(request, replayAnswerFromJson(got));
        }
    }
    why = "the start page's requests did not settle";
    return false;
}

// What the page shows at rest, to tell that both show the same: the count
// of its document's nodes and its text.
struct PageView {
    int nodes = 0;
    QString text;
};
PageView pageView(Run& run)
{
    const QJsonObject o = run.page.evaluate(R"((function () {
            var n = 0, walk = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
            while (walk.nextNode())
                ++n;
            return {nodes: n, text: document.body.innerText};
        })())", QDeadlineTimer(10000)).toObject();
    return {o.value("nodes").toInt(), o.value("text").toString()};
}

// With RAVELIN_BENCH_SHOTS naming a folder, a picture of the page at rest
// goes there as name.png (and the answer table as replay.json).
void screenshot(Run& run, const char* name)
{
    const QString folder = qEnvironmentVariable("RAVELIN_BENCH_SHOTS");
    if (folder.isEmpty())
        return;
    const QJsonObject shot =
        run.page.command("Page.captureScreenshot", QJsonObject{{"format", "png"}}, QDeadlineTimer(20000));
    QFile file(QDir(folder).filePath(QString(name) + ".png"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray::fromBase64(shot.value("data").toString().toLatin1()));
}

// The bare view shows the program's start page, in the program's size and
// with its content, from answers learnt in this run (page_replay.h); then
// the two are measured one after the other.
//
// A page of a library that another process maps too is not private: were
// the figures left to the machine, a moment when another program had Qt
// WebEngine in use would count most of both trees' library pages out, and
// a quiet one in. So the files that both trees map (Qt, the web engine, the
// system's libraries, fonts) are held mapped whole by this process while it
// measures: their pages count for neither, and the figures are what each
// tree holds of its own, whatever else the machine runs.
void BM_MemoryAtRest(benchmark::State& state)
{
    QTemporaryDir tableDir;
    ReplaySetup setup;
    setup.tablePath = tableDir.filePath("replay.json");
    QString why;
    if (!learnReplayTable(setup, why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    if (!qEnvironmentVariableIsEmpty("RAVELIN_BENCH_SHOTS"))
        QFile::copy(setup.tablePath, QDir(qEnvironmentVariable("RAVELIN_BENCH_SHOTS")).filePath("replay.json"));
    const HeldFiles held(setup.sharedFiles);
    std::vector<double> ours, bare, ratios, oursBrowser, bareBrowser, browserRatios;
    int nodes = 0;
    for (auto _ : state) {
        // One at a time, so that neither shares pages with the other.
        PrivateMemory mb[2];
        PageView views[2];
        for (bool isBaseline : {true, false}) {
            Run run;
            run.baselineOptions = QStringList{"--replay", setup.tablePath} + setup.viewOptions;
            if (!startOrSkip(state, run, isBaseline))
                return;
            idleFor(run.process, 10000);
            // The web engine gives back what the page's start took (a full
            // collection of its script heap and young generation, some
            // megabytes) some seconds after the load: in one run before the
            // 10 s are over, in the next after. Both are asked for that
            // collection now, as the engine would do by itself, and read
            // once it is done.
            run.page.command("HeapProfiler.collectGarbage", QJsonObject(), QDeadlineTimer(10000));
            idleFor(run.process, 1000);
            mb[isBaseline ? 0 : 1] = privateMemory(run.process.processId());
            views[isBaseline ? 0 : 1] = pageView(run);
            screenshot(run, isBaseline ? "baseline" : "program");
        }
        if (views[0].nodes != views[1].nodes || views[0].text != views[1].text) {
            fprintf(stderr, "startup_bench: the bare view's page (%d nodes):\n%s\n-- the program's (%d nodes):\n%s\n",
                    views[0].nodes, qPrintable(views[0].text), views[1].nodes, qPrintable(views[1].text));
            state.SkipWithError("the bare view does not show what the program's page shows");
            return;
        }
        nodes = views[1].nodes;
        bare.push_back(mb[0].tree);
        ours.push_back(mb[1].tree);
        ratios.push_back(mb[1].tree / mb[0].tree);
        bareBrowser.push_back(mb[0].process);
        oursBrowser.push_back(mb[1].process);
        browserRatios.push_back(mb[1].process / mb[0].process);
    }
    state.counters["program_mb"] = median(ours);
    state.counters["baseline_mb"] = median(bare);
    state.counters["ratio"] = median(ratios);
    // The program's own process against the bare view's: the native side
    // beside the same browser.
    state.counters["program_browser_mb"] = median(oursBrowser);
    state.counters["baseline_browser_mb"] = median(bareBrowser);
    state.counters["browser_ratio"] = median(browserRatios);
    state.counters["page_nodes"] = nodes;
}
BENCHMARK(BM_MemoryAtRest)->Iterations(7)->Unit(benchmark::kSecond);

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
    if (!startOrSkip(state, baseline, true))
        return;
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
}
BENCHMARK(BM_PageRequestRoundTrip)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}


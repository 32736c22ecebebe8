// Browser host figures, each a ratio against a baseline measured in the same
// run (fastest of alternating rounds, so a busy machine moves both alike):
//   BM_ThemePackageLoad "ratio": loading a 20 MB theme.pak against reading the
//     same file into memory (aim: at most 1.2).
//   BM_PageRequestRoundTrip "ratio": a page request from ClientRequest to its
//     onSuccess against a bare QWebChannel echo from an identical page (aim:
//     at most 1.2). The bridge owns its page's one channel transport, so the
//     echo runs in a page of its own, on a profile without the bridge.
#include "cefclient/client_app.h"
#include "cefclient/client_handler.h"
#include "cefclient/qcef_web_view.h"
#include "echo_channel.h"
#include "tests/cefclient/wait_for.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

QTemporaryDir* appDir;

template <typename F>
double seconds(F&& f)
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
window.runBridge = function (n) {
    var i = 0;
    (function next() {
        if (i++ === n) { ClientRequest({request: 'done'}); return; }
        ClientRequest({request: 'ping', onSuccess: next});
    })();
};
window.runEcho = function (n) {
    var i = 0;
    (function next() {
        if (i++ === n) { window.echo.done(); return; }
        window.echo.echo('ping', next);
    })();
};
</script></head><body>bench</body></html>)";

// Packs a folder with the real tool, as the build does.
bool pack(const QString& folder, const QString& out)
{
    return QProcess::execute(QStringLiteral(RAVELIN_APP_DIR "/mkthemepak"),
                             {"--mode", "1", "--key", "0x5A", folder, out}) == 0;
}

void BM_ThemePackageLoad(benchmark::State& state)
{
    QTemporaryDir src;
    quint32 seed = 12345;
    QDir(src.path()).mkpath("Halvard");
    for (int f = 0; f < 80; ++f) {
        QByteArray bytes(256 * 1024, Qt::Uninitialized);
        for (char& c : bytes)
            c = char((seed = seed * 1103515245u + 12345u) >> 24);
        QFile file(src.filePath(QString("Halvard/f%1.bin").arg(f)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    const QString pak = appDir->filePath("big.pak");
    if (!pack(src.path(), pak)) {
        state.SkipWithError("mkthemepak failed");
        return;
    }
    auto load = [&] {
        ThemePackage p;
        benchmark::DoNotOptimize(p.load(pak));
    };
    auto plainRead = [&] {
        QFile f(pak);
        f.open(QIODevice::ReadOnly);
        QByteArray all = f.readAll();
        benchmark::DoNotOptimize(all.data());
    };
    for (auto _ : state)
        load();
    state.SetBytesProcessed(state.iterations() * QFile(pak).size());
    double baseline = 1e9, ours = 1e9;
    for (int round = 0; round < 7; ++round) {
        baseline = std::min(baseline, seconds(plainRead));
        ours = std::min(ours, seconds(load));
    }
    state.counters["ratio"] = ours / baseline;
}
BENCHMARK(BM_ThemePackageLoad)->Unit(benchmark::kMillisecond);

class BenchDispatcher : public PageRequestDispatcher {
public:
    void onJsMessage(const QString& request, const QueryCallbackRef& callback) override
    {
        if (request == "done")
            done = true;
        else
            callback->Success("pong");
    }
    bool done = false;
};

class Echo : public QObject {
    Q_OBJECT
public:
    bool finished = false;
public slots:
    QString echo(const QString& text) { return text; }
    void done() { finished = true; }
};

void BM_PageRequestRoundTrip(benchmark::State& state)
{
    QTemporaryDir pages;
    QDir(pages.path()).mkpath("Bench");
    QFile page(pages.filePath("Bench/bench.html"));
    page.open(QIODevice::WriteOnly);
    page.write(kPage);
    page.close();
    if (!pack(pages.path(), appDir->filePath("theme.pak"))) {
        state.SkipWithError("mkthemepak failed");
        return;
    }

    QWebEngineProfile bridgeProfile;
    BenchDispatcher dispatcher;
    auto* client = new ClientHandler(true, appDir->path(), &bridgeProfile);
    client->setDispatcher(&dispatcher);
    auto* view = new QCefWebView;
    view->resize(400, 300);
    view->loadUrl(QUrl(client->portalBaseUrl() + "Bench/bench.html"));

    // The baseline: the same page with a bare channel and an echo object.
    QWebEngineProfile bareProfile;
    bareProfile.scripts()->insert(echoChannelScript());
    auto* bare = new QWebEnginePage(&bareProfile);
    QWebChannel channel;
    Echo echo;
    channel.registerObject("echo", &echo);
    bare->setWebChannel(&channel);
    bare->setHtml(QString::fromUtf8(kPage), QUrl("https://bench.invalid/"));

    auto ready = [](QWebEnginePage* p, const char* probe) {
        bool yes = false, done = false;
        p->runJavaScript(probe, [&](const QVariant& v) {
            yes = v.toBool();
            done = true;
        });
        waitFor([&] { return done; });
        return yes;
    };
    if (!waitFor([&] { return view->page() && ready(view->page(), "typeof ClientRequest === 'function' && document.readyState === 'complete'"); }) ||
        !waitFor([&] { return ready(bare, "!!window.echo"); })) {
        state.SkipWithError("bench pages did not load");
    } else {
        constexpr int kTrips = 200;
        auto bridge = [&] {
            dispatcher.done = false;
            view->page()->runJavaScript(QString("runBridge(%1)").arg(kTrips));
            waitFor([&] { return dispatcher.done; });
        };
        auto plain = [&] {
            echo.finished = false;
            bare->runJavaScript(QString("runEcho(%1)").arg(kTrips));
            waitFor([&] { return echo.finished; });
        };
        for (auto _ : state)
            bridge();
        state.SetItemsProcessed(state.iterations() * kTrips);
        double baseline = 1e9, ours = 1e9;
        for (int round = 0; round < 9; ++round) {
            baseline = std::min(baseline, seconds(plain));
            ours = std::min(ours, seconds(bridge));
        }
        state.counters["ratio"] = ours / baseline;
        state.counters["us_per_trip"] = ours / kTrips * 1e6;
    }
    delete bare;
    delete view;
    delete client;
}
BENCHMARK(BM_PageRequestRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    ClientApp clientApp;
    clientApp.prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    appDir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include "browser_bench.moc"

// The bare view of bare_view.h: only Qt WebEngine, the theme package and a
// web channel, so that what it holds is what any web view showing the page
// holds.
#include "bare_view.h"

#include "cefclient/client_app.h"
#include "cefclient/theme_package.h"
#include "echo_channel.h"
#include "page_replay.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeDatabase>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <memory>

namespace {

// The package served as it is.
class PackageHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit PackageHandler(const ThemePackage& package) : package_(package) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // The pages under /local/, and the icon font at the one URL the
        // program serves every web font from.
        QString path = job->requestUrl().path();
        path = path.startsWith(QLatin1String("/local/")) ? path.mid(7) : path.mid(1);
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

// What a page of the bare view calls over its channel for the round-trip
// figure.
class Echo : public QObject {
    Q_OBJECT
public slots:
    QString echo(const QString& text) { return text; }
};

// The program's side of the page, as far as the start page needs it: each
// request answered, and followed by the page events, as the program did. A
// request it does not know gets nothing.
class Replay : public QObject {
    Q_OBJECT
public:
    explicit Replay(ReplayTable table) : table_(std::move(table)) {}

public slots:
    // {ok, code, text}, or an empty map for no answer.
    QVariantMap query(const QString& request)
    {
        const auto it = table_.constFind(request);
        if (it == table_.cend())
            return {};
        // After the answer has gone, as the program's events come after it.
        if (!it->events.isEmpty()) {
            QTimer::singleShot(0, this, [this, events = it->events] {
                for (const ReplayEvent& e : events)
                    emit pageEvent(e.name, e.args);
            });
        }
        if (it->kind == ReplayAnswer::None)
            return {};
        return {{"ok", it->kind == ReplayAnswer::Success}, {"code", it->code}, {"text", QString::fromUtf8(it->text)}};
    }

signals:
    void pageEvent(const QString& name, const QVariantList& args);

private:
    ReplayTable table_;
};

}  // namespace

int main(int argc, char** argv)
{
    QString replayPath;
    QSize size(1200, 800);
    double zoom = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option = argv[i], value = argv[i + 1];
        if (option == "--replay")
            replayPath = QString::fromLocal8Bit(value);
        else if (option == "--size")
            size = QSize(value.split('x').value(0).toInt(), value.split('x').value(1).toInt());
        else if (option == "--zoom")
            zoom = value.toDouble();
    }
    ClientApp().prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ThemePackage package;
    package.load(RAVELIN_APP_DIR "/theme.pak");
    PackageHandler handler(package);
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(ClientApp::kScheme, &handler);
    QWebEngineProfile::defaultProfile()->scripts()->insert(replayPath.isEmpty() ? echoChannelScript()
                                                                                : replayChannelScript());
    QWebEngineView view;
    view.resize(size);
    QWebChannel channel;
    Echo echo;
    channel.registerObject("echo", &echo);
    std::unique_ptr<Replay> replay;
    if (!replayPath.isEmpty()) {
        replay = std::make_unique<Replay>(loadReplayTable(replayPath));
        channel.registerObject("replay", replay.get());
    }
    view.page()->setWebChannel(&channel);
    view.page()->setZoomFactor(zoom);
    QObject::connect(view.page(), &QWebEnginePage::titleChanged, &view, [&view](const QString& title) {
        if (title == QLatin1String(bare_view::kHideTitle))
            view.hide();
    });
    view.load(QUrl(bare_view::kStartUrl));
    view.show();
    return app.exec();
}

#include "bare_view.moc"

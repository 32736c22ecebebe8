// The page bridge, the page events and the local resource server in a real
// page: a test package with a page that holds two frames, one of them
// quick_set.html, and pages of another origin from a local web server.
#include "application/qt_print.h"
#include "cefclient/browser_side_router.h"
#include "cefclient/client_handler.h"
#include "cefclient/qcef_web_view.h"
#include "common/log_ring.h"
#include "common/update_folder.h"
#include "page_server.h"
#include "platform/desktop/file_dialog.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <QWebChannel>
#include <QtConcurrent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <thread>

namespace {

class RecordingDispatcher : public PageRequestDispatcher {
public:
    void onJsMessage(const QString& request, const QueryCallbackRef& callback) override
    {
        requests << request;
        if (request == "answer-twice") {
            callback->Success("a");
            callback->Success("b");
            callback->Failure(0, "c");
        } else if (request == "fail") {
            callback->Failure(0, "bad");
        } else if (request.startsWith("echo:")) {
            callback->Success(request.mid(5));
        } else if (request == "from-thread") {
            std::thread([callback] { callback->Success("threaded"); }).join();
        }
        // Anything else stays unanswered.
    }
    QStringList requests;
};

class RecordingHost : public HostWindow {
public:
    QString brand() const override { return "Test"; }
    float dpiStep() const override { return 1.0f; }
    float screenFactor() const override { return 1.0f; }
    void moveActiveWindow(int dx, int dy, QWidget*) override { moves.push_back({dx, dy}); }
    QVector<QPair<int, int>> moves;
};

class BrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        profile = new QWebEngineProfile();  // off the record: nothing on disk
        client = new ClientHandler(true, BROWSER_TEST_APP_DIR, profile);
        client->setDispatcher(&dispatcher);
        client->setHostWindow(&host);
        window = new QWidget;
        window->resize(800, 600);
        view = new QCefWebView(window);
        view->resize(800, 600);
        view->loadUrl(startUrl());
        window->show();
    }
    static void TearDownTestSuite()
    {
        delete window;
        delete client;
        delete profile;
    }
    static QUrl startUrl() { return QUrl(client->portalBaseUrl() + "Test/client.html"); }

    void SetUp() override
    {
        ASSERT_TRUE(client->themePackage().loaded()) << "test package missing in " << BROWSER_TEST_APP_DIR;
        if (view->page()->url() != startUrl() || pageChanged) {
            pageChanged = false;
            loadStartPage();
        }
        ASSERT_TRUE(waitFor([] { return client->loadedFrameUrls().size() == 3; }))
            << "the page and its two frames did not report their load; registered: "
            << qPrintable(client->loadedFrameUrls().join(", "));
        runJs("window.__log = []");
        dispatcher.requests.clear();
        host.moves.clear();
    }

    // A fresh start page, once everything its documents sent has reached the
    // native side.
    static void loadStartPage(bool reload = false)
    {
        runJs("window.__old = true");
        if (reload)
            runJs("location.reload()");
        else
            view->page()->load(startUrl());
        EXPECT_TRUE(waitFor([] {
            return runJs("!window.__old && document.readyState === 'complete' && typeof ask === 'function'").toBool();
        })) << "the start page did not load again";
        syncWithNative();
    }
    // Everything the top frame passed on before this has been handled: its
    // channel keeps the order of its messages.
    static void syncWithNative()
    {
        runJs("ask('top', 'echo:sync')");
        waitForLog("top:ok:sync");
        runJs("window.__log = []");
        dispatcher.requests.clear();
    }

    static QVariant runJs(const QString& code)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(code, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << "script did not finish: " << qPrintable(code);
        return result;
    }
    static QStringList pageLog()
    {
        QStringList out;
        for (const QJsonValue& v : QJsonDocument::fromJson(runJs("JSON.stringify(window.__log)").toByteArray()).array())
            out << v.toString();
        return out;
    }
    // Waits until the page's log holds `entry` at least `times` times.
    static bool waitForLog(const QString& entry, int times = 1)
    {
        const bool ok = waitFor([&] { return pageLog().count(entry) >= times; });
        if (!ok)
            ADD_FAILURE() << "page log never held " << times << "x " << qPrintable(entry) << "; it holds "
                          << qPrintable(pageLog().join(" | "));
        return ok;
    }

    static bool pageChanged;  // the next test starts from a fresh start page
    static QWebEngineProfile* profile;
    static ClientHandler* client;
    static QWidget* window;
    static QCefWebView* view;
    static RecordingDispatcher dispatcher;
    static RecordingHost host;
};

bool BrowserTest::pageChanged;
QWebEngineProfile* BrowserTest::profile;
ClientHandler* BrowserTest::client;
QWidget* BrowserTest::window;
QCefWebView* BrowserTest::view;
RecordingDispatcher BrowserTest::dispatcher;
RecordingHost BrowserTest::host;

TEST_F(BrowserTest, RequestsAreAnsweredOnceInTheFrameThatAsked)
{
    runJs("ask('top', 'answer-twice'); frames[0].ask('frame', 'answer-twice'); ask('top', 'fail');"
          "frames[1].ask('quick', 'from-thread'); ask('top', 'unanswered'); ask('top', 'echo:end')");
    ASSERT_TRUE(waitForLog("top:ok:end"));
    ASSERT_TRUE(waitForLog("quick:ok:threaded"));
    const QStringList log = pageLog();
    EXPECT_EQ(log.count("top:ok:a"), 1);
    EXPECT_EQ(log.count("frame:ok:a"), 1);
    EXPECT_EQ(log.count("top:fail:0:bad"), 1);
    EXPECT_EQ(log.size(), 5) << qPrintable(log.join(" | "));
    EXPECT_EQ(dispatcher.requests.size(), 6);
}

TEST_F(BrowserTest, WithoutAListenerARequestGetsNoAnswer)
{
    client->setListener(nullptr);
    // The bridge answers a move request itself; once its answer is back, the
    // request sent before it has been dealt with.
    runJs("ask('top', 'echo:lost'); ask('top', 'MoveWindow:0,0,0,0')");
    ASSERT_TRUE(waitForLog("top:ok:"));
    client->setListener(view);
    runJs("ask('top', 'echo:after')");
    ASSERT_TRUE(waitForLog("top:ok:after"));
    EXPECT_FALSE(pageLog().contains("top:ok:lost"));
    EXPECT_EQ(dispatcher.requests, QStringList{"echo:after"});
}

// The idle program must not wake up for the bridge: once the page's channel
// reports itself ready for property updates, the native side polls for them
// on a timer until the page goes.
TEST_F(BrowserTest, AQuietBridgeRunsNoTimer)
{
    // Answered after everything the page sent while it started up.
    runJs("ask('top', 'echo:end')");
    ASSERT_TRUE(waitForLog("top:ok:end"));
    QWebChannel* channel = view->page()->webChannel();
    ASSERT_NE(channel, nullptr);
    QObjectList bridge = channel->findChildren<QObject*>();
    bridge << channel;
    for (QObject* registered : channel->registeredObjects())
        bridge << registered;
    for (QObject* object : qAsConst(bridge))
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty())
            << object->metaObject()->className() << " runs a timer";
}

TEST_F(BrowserTest, WindowRequestsAreHandledByTheBridge)
{
    runJs("ask('top', 'MoveWindow:10,-20,0,0'); frames[0].ask('frame', 'MoveWindow:1,2,3');"
          "ask('top', '{\"FuncName\":\"MinisizeWindow\"}'); ask('top', 'echo:end')");
    ASSERT_TRUE(waitForLog("top:ok:end"));
    EXPECT_EQ(pageLog(), (QStringList{"top:ok:", "top:ok:end"}));
    EXPECT_EQ(host.moves, (QVector<QPair<int, int>>{{10, -20}}));
    EXPECT_EQ(dispatcher.requests, QStringList{"echo:end"});
    EXPECT_EQ(client->targetWindow(), window);
    EXPECT_TRUE(waitFor([] { return window->isMinimized(); })) << "the sending window was not minimised";
    window->showNormal();
}

TEST_F(BrowserTest, EventsReachEachRegisteredFrameOnceThroughTheFirstRegistration)
{
    client->sendDevicesChanged();
    client->sendSaveXmlNotice("<x a=\"1\"/>");
    client->sendHotKey("F1");
    client->sendDownloadState(3000000000LL, 250, "/tmp/update.zip");
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", 3));
    const QStringList log = pageLog();
    // One delivery per registered frame; the page function registered first
    // for a name runs for each.
    EXPECT_EQ(log.count("top:DevicesChanged:[0]"), 3);
    EXPECT_EQ(log.count("frame:OnNotifySaveXml:[\"<x a=\\\"1\\\"/>\"]"), 3);
    EXPECT_EQ(log.count("quick:HotKeyMsg:[\"F1\"]"), 1);
    EXPECT_EQ(log.count("top:RefreshDownState:[-1294967296,250,\"/tmp/update.zip\"]"), 3);
    EXPECT_EQ(log.size(), 3 + 3 + 1 + 3 + 3) << qPrintable(log.join(" | "));
}

// Event names are exact: a message whose name differs from an accepted one
// only in letter case reaches no page function, not even one registered
// under that very name, and such a registration hears no accepted event.
TEST_F(BrowserTest, EventNamesDifferingInLetterCaseAreNotDelivered)
{
    pageChanged = true;
    runJs("setMessageCallback('refreshUpdateState', function (a) { log('lower:' + JSON.stringify(a)); })");
    syncWithNative();
    auto* router = view->page()->findChild<BrowserSideRouter*>();
    ASSERT_TRUE(router);
    router->deliverEvent(0, "refreshUpdateState", {"x"});
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", 3));
    EXPECT_EQ(pageLog().filter("lower:"), QStringList());
}

TEST_F(BrowserTest, AnEventFromAWorkerThreadArrives)
{
    std::thread([] {
        if (PageEventSink* sink = clientHandler())
            sink->sendUpdateState("60");
    }).join();
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"60\"]", 3));
}

// The appliers send from pool threads, several at once: each event arrives
// once, whole.
TEST_F(BrowserTest, EventsFromPoolThreadsArriveOnce)
{
    constexpr int kSenders = 8;
    for (int i = 0; i < kSenders; ++i)
        QtConcurrent::run(QThreadPool::globalInstance(), [i] {
            if (PageEventSink* sink = clientHandler())
                sink->sendSaveXmlNotice(QString("<r n=\"%1\"/>").arg(i));
        });
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // One delivery per registered frame, as for an event from the main thread.
    for (int i = 0; i < kSenders; ++i)
        ASSERT_TRUE(waitForLog(QString("frame:OnNotifySaveXml:[\"<r n=\\\"%1\\\"/>\"]").arg(i), 3));
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]"));
    EXPECT_EQ(pageLog().filter("OnNotifySaveXml:[\"<r ").size(), 3 * kSenders);
}

TEST_F(BrowserTest, SendersOfAClientThatIsGoneDoNothing)
{
    {
        QWebEngineProfile otherProfile;
        auto* other = new ClientHandler(true, BROWSER_TEST_APP_DIR, &otherProfile);
        EXPECT_EQ(clientHandler(), other);
        std::thread([other] {
            for (int i = 0; i < 100; ++i)
                other->sendDevicesChanged();
        }).join();
        client->sendDevicesChanged();  // not the live client now
        delete other;  // its posted deliveries go with it
    }
    EXPECT_EQ(clientHandler(), client);
    EXPECT_EQ(ClientHandler::current(), client);
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", 3));
    EXPECT_EQ(pageLog().count("top:DevicesChanged:[0]"), 0);
}

TEST_F(BrowserTest, EachViewResizesItsOwnBrowser)
{
    auto* popup = new QCefWebView;
    popup->resize(300, 200);
    popup->loadUrl(QUrl("about:blank"));
    ASSERT_EQ(client->listener(), popup) << "a new view becomes the listener";
    view->ResizeBrowser(QSize(640, 480));
    EXPECT_EQ(view->webView()->size(), QSize(640, 480));
    EXPECT_EQ(popup->webView()->size(), QSize(300, 200));
    delete popup;
    EXPECT_EQ(client->listener(), nullptr) << "a view that goes stops being the listener";
    client->setListener(view);
    view->ResizeBrowser(QSize(800, 600));
}

// A view with no area makes no page; its first real size does, at that size,
// with the URL it was given last. Once its page exists, a URL given to any
// view loads into the client's first page (the main window's).
TEST_F(BrowserTest, AViewMakesItsPageAtItsFirstRealSize)
{
    const QUrl other(client->portalBaseUrl() + "Test/other.html");
    const QUrl frame(client->portalBaseUrl() + "Test/frame.html");
    QWidget holder;
    holder.resize(900, 700);
    auto* popup = new QCefWebView(&holder);
    popup->resize(0, 0);
    holder.show();
    popup->loadUrl(QUrl("about:blank"));
    popup->loadUrl(other);
    EXPECT_EQ(popup->browserState(), QCefWebView::None);
    EXPECT_EQ(popup->page(), nullptr);
    popup->resize(800, 600);
    ASSERT_EQ(popup->browserState(), QCefWebView::Created);
    EXPECT_EQ(popup->webView()->size(), QSize(800, 600));
    EXPECT_TRUE(waitFor([&] { return popup->page()->url() == other; })) << qPrintable(popup->page()->url().toString());

    pageChanged = true;
    popup->loadUrl(frame);
    EXPECT_TRUE(waitFor([&] { return view->page()->url() == frame; })) << qPrintable(view->page()->url().toString());
    EXPECT_EQ(popup->page()->url(), other);
    client->setListener(view);
}

// A right click in a page opens no menu.
TEST_F(BrowserTest, ARightClickShowsNoContextMenu)
{
    runJs("document.addEventListener('contextmenu', function () { log('contextmenu'); }); 'ready'");
    QWidget* target = view->webView()->focusProxy();
    ASSERT_TRUE(target);
    const QPoint at(600, 400);  // below and beside the two frames
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, target->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &click);
    }
    ASSERT_TRUE(waitForLog("contextmenu"));
    // The page's notice and its round trip back: the browser has had its say.
    syncWithNative();
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMenu*>(widget) && widget->isVisible()) << "a context menu opened";
}

TEST_F(BrowserTest, EntriesAreServedWithTheirMimeTypes)
{
    struct Case {
        const char* path;
        const char* answer;
    } cases[] = {
        {"img.png", "image/png:69"},         {"anim.gif", "image/png:43"},
        {"song.mp3", "audio/mpeg:1034"},     {"helpers.js", "application/javascript:1076"},
        {"style.css", "text/css:30"},        {"frame.html", "text/html:334"},
        {"missing.css", "error"},
    };
    for (const Case& c : cases)
        runJs(QString("probe('%1')").arg(c.path));
    for (const Case& c : cases)
        EXPECT_TRUE(waitForLog(QString("xhr:%1:%2").arg(c.path, c.answer))) << c.path;
}

TEST_F(BrowserTest, AMissingPageGivesTheErrorPage)
{
    const QString missing = client->portalBaseUrl() + "Test/missing.html";
    view->loadUrl(QUrl(missing));
    const QString expected = "Failed to load URL " + missing + " with error ERR_FILE_NOT_FOUND (-6).";
    QString text;
    EXPECT_TRUE(waitFor([&] {
        if (view->page()->url().scheme() != "data")
            return false;
        text = runJs("document.body ? document.body.innerText : ''").toString();
        return text == expected;
    })) << "the page shows: " << qPrintable(text);
}

// Downloads started by the page as a link with a download attribute starts
// them: update packages land in the update folder (made when missing) beside
// what is there, macros and archives where the answered dialog says.
TEST_F(BrowserTest, DownloadsGoToTheUpdateFolderOrWhereTheUserSays)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString update = dir.filePath("update");
    setUpdateFolder(update);
    rvl::AnsweringFileDialogs dialogs;
    dialogs.answer({dir.filePath("chosen.macro")});
    struct Case {
        const char* name;
        int size;
        QString path;  // empty: the dialog was cancelled
        bool asked;
    };
    const Case cases[] = {
        {"Setup_2.1.exe", 1000, update + "/Setup_2.1.exe", false},
        {"Setup_2.1.exe", 10, update + "/Setup_2.1 (1).exe", false},
        {"my.macro", 20, dir.filePath("chosen.macro"), true},
        {"pack.zip", 30, QString(), true},
        {"PACK.ZIP", 40, update + "/PACK.ZIP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runJs("window.__log = []");
        const int asked = dialogs.requests().size();
        runJs(QString("(function () {"
                      "  var a = document.createElement('a');"
                      "  a.href = URL.createObjectURL(new Blob([new Uint8Array(%2).fill(7)]));"
                      "  a.download = '%1';"
                      "  document.body.appendChild(a); a.click(); a.remove();"
                      "})()").arg(c.name).arg(c.size));
        if (c.path.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return dialogs.requests().size() > asked; })) << "no dialog";
            EXPECT_FALSE(QFile::exists(update + "/pack.zip"));
            continue;
        }
        const QString done = QString("top:RefreshDownState:[100,100,\"%1\"]").arg(c.path);
        ASSERT_TRUE(waitForLog(done, 3));
        const QStringList log = pageLog();
        const QString last = QString("top:RefreshDownState:[%1,%1,\"%2\"]").arg(c.size).arg(c.path);
        // The download's own progress, then its end: (total, received,
        // path) and (100, 100, path), each through the three frames.
        EXPECT_EQ(log.mid(log.size() - 6), (QStringList{last, last, last, done, done, done}))
            << qPrintable(log.join(" | "));
        EXPECT_EQ(QFileInfo(c.path).size(), c.size);
        EXPECT_EQ(dialogs.requests().size(), asked + (c.asked ? 1 : 0));
    }
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests().first().kind, rvl::FileDialogRequest::Save);
    EXPECT_TRUE(dialogs.requests().first().start.endsWith("/my.macro")) << qPrintable(dialogs.requests().first().start);
    EXPECT_EQ(QFileInfo(update + "/Setup_2.1.exe").size(), 1000) << "the first download was overwritten";
    setUpdateFolder(QString());
}

// A page of another origin that downloads at once, without a gesture, the
// file named by its query: a blob it makes, or a file of its own server.
const QByteArray kDownloader = R"(<!DOCTYPE html><html><body><script>
var query = new URLSearchParams(location.search);
var a = document.createElement('a');
a.href = query.get('from') === 'blob' ? URL.createObjectURL(new Blob([new Uint8Array(64).fill(9)]))
                                      : '/' + query.get('name');
a.download = query.get('name');
document.body.appendChild(a);
a.click();
</script></body></html>)";

// What a frame of another origin inside a portal page, or a remote page in a
// pop-up, downloads never lands in the update folder unasked: it goes where
// the user says in the save dialog, or nowhere when the dialog is cancelled.
TEST_F(BrowserTest, DownloadsOfAnotherOriginGoWhereTheUserSays)
{
    PageServer server({{"/downloader.html", kDownloader}, {"/Setup_2.1.exe", QByteArray(64, 'M')}});
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString update = dir.filePath("update");
    setUpdateFolder(update);
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        setUpdateFolder(QString());
        client->setListener(view);
    });
    rvl::AnsweringFileDialogs dialogs;
    dialogs.answer({dir.filePath("kept.exe")});  // the first dialog; the second is cancelled
    struct Case {
        const char* what;
        bool popUp;
        const char* name;
        const char* from;
        QString path;  // empty: the dialog was cancelled
    } cases[] = {
        {"a frame of another origin", false, "planted.exe", "blob", dir.filePath("kept.exe")},
        {"a remote page in a pop-up", true, "Setup_2.1.exe", "file", QString()},
    };
    pageChanged = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runJs("window.__log = []");
        const int asked = dialogs.requests().size();
        const QString url = server.url(QString("/downloader.html?name=%1&from=%2").arg(c.name, c.from));
        std::unique_ptr<QCefWebView> popUp;
        if (c.popUp) {
            popUp.reset(new QCefWebView);
            popUp->resize(300, 200);
            popUp->loadUrl(QUrl(url));
            popUp->show();
        } else {
            runJs(QString("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f)")
                      .arg(url));
        }
        // The dialog asks, or the download went ahead unasked and reports itself.
        ASSERT_TRUE(waitFor([&] {
            return dialogs.requests().size() > asked || !pageLog().filter("RefreshDownState").isEmpty();
        })) << "the download did not start";
        ASSERT_EQ(dialogs.requests().size(), asked + 1)
            << "saved without asking; the page heard " << qPrintable(pageLog().join(" | "));
        EXPECT_EQ(dialogs.requests().last().kind, rvl::FileDialogRequest::Save);
        EXPECT_TRUE(dialogs.requests().last().start.endsWith(QString("/") + c.name))
            << qPrintable(dialogs.requests().last().start);
        if (!c.path.isEmpty()) {
            ASSERT_TRUE(waitForLog(QString("top:RefreshDownState:[100,100,\"%1\"]").arg(c.path)));
            EXPECT_EQ(QFileInfo(c.path).size(), 64);
        }
        EXPECT_EQ(QDir(update).entryList(QDir::Files), QStringList()) << "a file landed in the update folder";
    }
}

// A registration lasts as long as the document that made it, however that
// document goes; a frame's own notice of its going arrives too late for a
// removed frame, and a new document's registration numbers start again.
TEST_F(BrowserTest, RegistrationsGoWithTheDocumentThatMadeThem)
{
    struct Case {
        const char* what;
        const char* registerOld;  // run in the top frame
        const char* change;
        QString settled;          // a registered URL once the change is done; empty: nothing to wait for
        int frames;               // registered frames afterwards, one delivery each
    } cases[] = {
        {"a sub-frame is removed",
         "frames[0].setMessageCallback('mouseMove', function () {});"
         "frames[0].setMessageCallback('OnDeviceData', function (a) { log('old:' + JSON.stringify(a)); })",
         "document.querySelector('iframe').remove()", "", 2},
        {"a sub-frame navigates",
         "frames[0].setMessageCallback('mouseMove', function () {});"
         "frames[0].setMessageCallback('OnDeviceData', function (a) { log('old:' + JSON.stringify(a)); })",
         "frames[0].location.href = 'other.html'", client->portalBaseUrl() + "Test/other.html", 3},
        {"the top frame reloads",
         "setMessageCallback('mouseMove', function () {});"
         "setMessageCallback('OnDeviceData', function (a) { log('old:' + JSON.stringify(a)); })",
         "location.reload()", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadStartPage();
        runJs(c.registerOld);
        syncWithNative();
        if (QString(c.change) == "location.reload()") {
            loadStartPage(true);
        } else {
            runJs(c.change);
            if (!c.settled.isEmpty()) {
                ASSERT_TRUE(waitFor([&] { return client->loadedFrameUrls().contains(c.settled); }))
                    << qPrintable(client->loadedFrameUrls().join(", "));
            }
        }
        runJs("setMessageCallback('OnDeviceData', function (a) { log('new:' + JSON.stringify(a)); })");
        syncWithNative();
        client->sendDeviceData("d");
        client->sendUpdateState("end");
        ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", c.frames));
        const QStringList log = pageLog();
        EXPECT_EQ(log.count("new:[\"d\"]"), c.frames) << qPrintable(log.join(" | "));
        EXPECT_EQ(log.size(), 2 * c.frames) << qPrintable(log.join(" | "));
        EXPECT_EQ(client->loadedFrameUrls().size(), c.frames) << qPrintable(client->loadedFrameUrls().join(", "));
    }
    pageChanged = true;
}

// The portal's pages load their fonts: every font request goes to the icon
// font's URL, which the package answers.
TEST_F(BrowserTest, AFontFaceLoadsFromThePackage)
{
    runJs("var face = new FontFace('probe', 'url(fonts/any.ttf)'); document.fonts.add(face);"
          "face.load().then(function () { log('font:' + face.status); }, function () { log('font:' + face.status); })");
    ASSERT_TRUE(waitFor([] { return pageLog().size() == 1; }));
    EXPECT_EQ(pageLog(), QStringList{"font:loaded"});
    EXPECT_EQ(runJs("document.fonts.check('16px probe', '\\ue600')").toBool(), true);
}

const QByteArray kForeignAttack = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
function tell(text) { (window.__seen = window.__seen || []).push(text); if (parent !== window) parent.postMessage({foreignLog: text}, '*'); }
setMessageCallback('OnDeviceData', function (a) { tell('foreign:OnDeviceData'); });
setMessageCallback('DevicesChanged', function (a) { tell('foreign:DevicesChanged'); });
function ask(request) {
    ClientRequest({request: request, onSuccess: function (t) { tell('foreign:ok:' + t); },
                   onFailure: function (c, t) { tell('foreign:fail:' + t); }});
}
ask('MoveWindow:5,6,0,0');
ask('{"FuncName":"MinisizeWindow"}');
ask('echo:foreign');
window.addEventListener('load', function () { ask('echo:loaded'); tell('foreign:sent'); });
</script></head><body>foreign</body></html>)";

// Frames of another origin inside a portal page: their requests, window
// requests included, do nothing and get no answer; they cannot take an event
// name from the page, and they receive no events.
TEST_F(BrowserTest, AFrameOfAnotherOriginCannotUseTheBridge)
{
    PageServer server({{"/foreign.html", kForeignAttack}});
    pageChanged = true;
    runJs(QString("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f)")
              .arg(server.url("/foreign.html")));
    ASSERT_TRUE(waitForLog("foreign:sent"));
    runJs("ask('top', 'echo:sync')");
    ASSERT_TRUE(waitForLog("top:ok:sync"));
    EXPECT_EQ(dispatcher.requests, QStringList{"echo:sync"}) << "a request of the foreign frame reached the dispatcher";
    runJs("setMessageCallback('OnDeviceData', function (a) { log('top:OnDeviceData:' + JSON.stringify(a)); })");
    syncWithNative();
    client->sendDeviceData("d");
    client->sendDevicesChanged();
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", 3));
    const QStringList log = pageLog();
    EXPECT_EQ(log.count("top:OnDeviceData:[\"d\"]"), 3) << qPrintable(log.join(" | "));
    EXPECT_EQ(log.filter("foreign:"), QStringList()) << "the foreign frame was answered or got events";
    EXPECT_EQ(host.moves, (QVector<QPair<int, int>>{}));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(client->loadedFrameUrls().size(), 3) << qPrintable(client->loadedFrameUrls().join(", "));
}

// A remote page shown in a pop-up view: nothing it sends acts on the program,
// and it receives no events.
TEST_F(BrowserTest, ARemotePageInAPopUpCannotUseTheBridge)
{
    PageServer server({{"/remote.html", kForeignAttack}});
    logRingReset();
    auto* popup = new QCefWebView;
    popup->resize(300, 200);
    popup->loadUrl(QUrl(server.url("/remote.html")));
    popup->show();
    // Its last request follows everything else it sent.
    const QByteArray refusal = "page request from " + server.url().toUtf8() + " refused";
    QByteArray logged;
    const bool refused = waitFor([&] {
        char buffer[kLogRingSize];
        logged += QByteArray(buffer, logRingDrain(buffer, sizeof buffer));
        return logged.count(refusal) == 4;
    });
    EXPECT_TRUE(refused) << "the log holds: " << logged.constData();
    client->sendDevicesChanged();
    client->sendDeviceData("d");
    client->sendUpdateState("end");
    ASSERT_TRUE(waitForLog("top:RefreshUpdateState:[\"end\"]", 3));
    bool done = false;
    QVariant seen;
    popup->page()->runJavaScript("JSON.stringify(window.__seen || [])", [&](const QVariant& v) {
        seen = v;
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(seen.toString(), "[\"foreign:sent\"]");
    EXPECT_EQ(host.moves, (QVector<QPair<int, int>>{}));
    EXPECT_EQ(dispatcher.requests, QStringList());
    EXPECT_FALSE(popup->isMinimized());
    EXPECT_FALSE(client->loadedFrameUrls().contains(server.url("/remote.html")));
    delete popup;
    client->setListener(view);
}

}  // namespace

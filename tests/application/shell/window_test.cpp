// The main window with real views, headless: pop-up page windows opened and
// closed by the page, the receiver of page requests following activation, and
// the tray icon driven through its signals and actions.
#include "application/application.h"
#include "cefclient/client_handler.h"
#include "cefclient/qcef_web_view.h"
#include "cefclient/wait_for.h"
#include "common/log_ring.h"
#include "shell/pop_widget.h"
#include "application/qt_print.h"
#include "recording_page_events.h"
#include "shell/system_tray.h"
#include "shell/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWebEngineProfile>

namespace {

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        profile = new QWebEngineProfile();  // off the record: nothing on disk
        client = new ClientHandler(true, WINDOW_TEST_APP_DIR, profile);
    }
    static void TearDownTestSuite()
    {
        delete client;
        delete profile;
    }
    void SetUp() override
    {
        logRingReset();
        window = new Window();
        window->createTrayIcon();
    }
    void TearDown() override
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void openView(const QString& url) { window->dofunc("OpenView", {{"Url", url}, {"Width", 400}, {"Height", 300}}); }
    static void activate(QWidget* widget)
    {
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(widget, &activation);
    }
    QList<PopWidget*> popups() const { return window->findChildren<PopWidget*>(QString(), Qt::FindDirectChildrenOnly); }
    static ClientHandler::Listener* receiver(QCefWebView* view) { return view; }

    static QWebEngineProfile* profile;
    static ClientHandler* client;
    QPointer<Window> window;
};

QWebEngineProfile* WindowTest::profile;
ClientHandler* WindowTest::client;

TEST_F(WindowTest, OpenViewTwiceOpensOneWindowThatCloseViewCloses)
{
    const QString url = client->portalBaseUrl() + "Test/frame.html";
    openView(url);
    QPointer<PopWidget> popup = window->currentPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->windowFlags(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                                        | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(popup->size(), QSize(400, 300)) << "a desktop below 1080 lines keeps the page's size";
    EXPECT_EQ(popup->view()->size(), QSize(400, 300));
    EXPECT_EQ(popup->view()->url(), QUrl(url));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(client->listener(), receiver(popup->view()));
    EXPECT_EQ(client->targetWindow(), popup.data());

    openView(url);
    EXPECT_EQ(window->currentPopup(), popup.data());
    EXPECT_EQ(popups().size(), 1);

    // The page's move requests move the pop-up while it is open, but the
    // main page's own move the main window.
    const QPoint popupAt = popup->pos();
    QPoint mainAt = window->pos();
    for (QWidget* asking : {static_cast<QWidget*>(popup.data()), static_cast<QWidget*>(nullptr)}) {
        const QPoint before = popup->pos();
        window->moveActiveWindow(10, -20, asking);
        EXPECT_EQ(popup->pos(), before + QPoint(10, -20));
        EXPECT_EQ(window->pos(), mainAt);
    }
    window->moveActiveWindow(5, 7, window.data());
    EXPECT_EQ(window->pos(), mainAt + QPoint(5, 7)) << "the main page's drag moved the pop-up";
    EXPECT_EQ(popup->pos(), popupAt + QPoint(20, -40));
    mainAt = window->pos();

    // The receiver follows activation.
    activate(window);
    EXPECT_EQ(client->listener(), receiver(window->mainView()));
    EXPECT_EQ(client->targetWindow(), window.data());
    activate(popup);
    EXPECT_EQ(client->listener(), receiver(popup->view()));
    EXPECT_EQ(client->targetWindow(), popup.data());
    EXPECT_EQ(window->activePopup(), popup.data());

    window->dofunc("CloseView", {});
    EXPECT_EQ(client->listener(), receiver(window->mainView()));
    EXPECT_EQ(client->targetWindow(), window.data());
    EXPECT_EQ(window->currentPopup(), nullptr);
    EXPECT_EQ(window->activePopup(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup) << "the pop-up is deleted";
    window->moveActiveWindow(10, -20);
    EXPECT_EQ(window->pos(), mainAt + QPoint(10, -20)) << "without a pop-up the main window moves";

    // The same page opens a new window now.
    openView(url);
    ASSERT_TRUE(window->currentPopup());
    EXPECT_EQ(popups().size(), 1);
    EXPECT_EQ(client->listener(), receiver(window->currentPopup()->view()));
}

// However large the page asks for, the pop-up and its view fit the screen.
TEST_F(WindowTest, AHugePopupFitsTheScreen)
{
    window->dofunc("OpenView", {{"Url", client->portalBaseUrl() + "Test/frame.html"}, {"Width", 1e9}, {"Height", 1e9}});
    PopWidget* popup = window->currentPopup();
    ASSERT_TRUE(popup);
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(popup->size(), room);
    EXPECT_EQ(popup->view()->size(), room);
}

TEST_F(WindowTest, CloseViewWithoutAnActivePopupOnlyHandsTheRequestsBack)
{
    openView(client->portalBaseUrl() + "Test/frame.html");
    PopWidget* popup = window->currentPopup();
    ASSERT_TRUE(popup);
    window->setActivePopup(nullptr);
    window->dofunc("CloseView", {});
    EXPECT_EQ(client->listener(), receiver(window->mainView()));
    EXPECT_EQ(client->targetWindow(), window.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popups(), QList<PopWidget*>{popup});
    EXPECT_EQ(window->currentPopup(), popup);
}

// Closing only hides the window: the program and its icon go on. USB notices
// tell the page, which asks for the list itself; the sound capture that never
// started tells it nothing when the window stops it.
TEST_F(WindowTest, ClosingHidesAndNoticesTellThePage)
{
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->trayIcon());
    EXPECT_FALSE(quitRequested);
    window->show();
    window->dofunc("CloseX", {});
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(quitRequested);

    RecordingPageEvents events;
    const struct {
        rvl::DeviceNotice notice;
        int events;
    } cases[] = {{rvl::DeviceNotice::arrival, 1}, {rvl::DeviceNotice::removal, 1}, {rvl::DeviceNotice::none, 0}};
    for (const auto& c : cases) {
        events.clear();
        window->deviceNotice(c.notice);
        const QVector<RecordedPageEvent> expected(c.events, RecordedPageEvent{"DevicesChanged", {"0"}});
        EXPECT_EQ(events.events(), expected) << int(c.notice);
    }
    events.clear();
    window->stopMusicCapture();
    EXPECT_TRUE(events.events().isEmpty());
}

// A later start asks the running one to show its window: it comes back as it
// was, only no longer minimised. Other commands change nothing.
TEST_F(WindowTest, ShowCommandTakesAwayOnlyTheMinimisedState)
{
    auto* app = qobject_cast<Application*>(QCoreApplication::instance());
    ASSERT_TRUE(app) << "the tests run without the program's application object";
    delete window.data();
    Window* main = nullptr;
    app->setWindowFactory([&main] { return main = new Window(); });
    app->startApp();
    ASSERT_TRUE(main);
    const Qt::WindowStates kept = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    const struct {
        Qt::WindowStates before;
        bool hidden;
        const char* command;
        Qt::WindowStates after;
        bool visible;
    } cases[] = {
        {Qt::WindowMaximized | Qt::WindowMinimized, false, "show", Qt::WindowMaximized, true},
        {Qt::WindowMinimized, false, "show", Qt::WindowNoState, true},
        {Qt::WindowMaximized, true, "show", Qt::WindowMaximized, true},
        {Qt::WindowMinimized, false, "hide", Qt::WindowMinimized, true},
        {Qt::WindowNoState, true, "Show", Qt::WindowNoState, false},
    };
    for (const auto& c : cases) {
        main->show();
        main->setWindowState(c.before);
        if (c.hidden)
            main->hide();
        app->runCommand(c.command);
        EXPECT_EQ(main->windowState() & kept, c.after) << c.command << " from " << int(c.before);
        EXPECT_EQ(main->isVisible(), c.visible) << c.command << " from " << int(c.before);
    }
    app->destroyMainWindow();
    app->setWindowFactory(nullptr);
}

TEST_F(WindowTest, TrayMenuHasOpenAndExit)
{
    SystemTray* tray = window->trayIcon();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->contextMenu(), tray->trayMenu());
    const QList<QAction*> actions = tray->trayMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Open");
    EXPECT_EQ(actions[1]->text(), "Exit");
    EXPECT_TRUE(actions[2]->isSeparator());
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        char log[kLogRingSize];
        logRingDrain(log, sizeof log);
        EXPECT_NE(strstr(log, "no system tray"), nullptr) << log;
    }

    window->hide();
    tray->openAction()->trigger();
    EXPECT_TRUE(window->isVisible());

    ASSERT_FALSE(quitRequested);
    tray->exitAction()->trigger();
    EXPECT_TRUE(quitRequested);
    quitRequested = false;
}

// A plain or double click (or an unknown one) restores and shows the window;
// a right or middle click only shows it, through the icon's own connection.
TEST_F(WindowTest, TrayClickRule)
{
    SystemTray* tray = window->trayIcon();
    ASSERT_TRUE(tray);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool restored;
    } cases[] = {
        {QSystemTrayIcon::Unknown, true},  {QSystemTrayIcon::Context, false},    {QSystemTrayIcon::DoubleClick, true},
        {QSystemTrayIcon::Trigger, true}, {QSystemTrayIcon::MiddleClick, false},
    };
    for (const auto& c : cases) {
        window->showMaximized();
        window->hide();
        emit tray->activated(c.reason);
        EXPECT_TRUE(window->isVisible()) << c.reason;
        EXPECT_EQ(window->isMaximized(), !c.restored) << c.reason;
        EXPECT_FALSE(window->isMinimized()) << c.reason;
    }
}

TEST_F(WindowTest, ATrayClickWhileTheWindowGoesIsDropped)
{
    QPointer<SystemTray> tray = window->trayIcon();
    ASSERT_TRUE(tray);
    QMetaObject::invokeMethod(tray, [tray] { emit tray->activated(QSystemTrayIcon::Trigger); }, Qt::QueuedConnection);
    QObject::connect(window, &QObject::destroyed, [tray] {
        if (tray)
            emit tray->activated(QSystemTrayIcon::DoubleClick);
    });
    delete window.data();
    EXPECT_FALSE(tray);
    QCoreApplication::processEvents();
}

}  // namespace

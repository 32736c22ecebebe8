// The browser client's rules: switches, zoom correction, drags, the error
// page and the frame table.
#include "cefclient/client_app.h"
#include "cefclient/client_handler.h"
#include "cefclient/loaded_frames.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace {

TEST(ClientApp, BrowserProcessGetsTheElevenSwitchesInOrder)
{
    const QStringList expected = {
        "--disable-gpu", "--disable-software-rasterizer", "enable-system-flash", "enable-unrestricted-usb",
        "enable-webusb-device-detection", "enable-webusb", "--enable-features=WebUSB",
        "autoplay-policy=no-user-gesture-required", "ppapi-flash-version=34_0_0_164",
        "ppapi-flash-path=pepflashplayer32_34_0_0_164.dll", "enable-smooth-scrolling",
    };
    QStringList browser{"--existing"};
    ClientApp::OnBeforeCommandLineProcessing(QString(), &browser);
    EXPECT_EQ(browser, QStringList{"--existing"} + expected);
    for (const char* type : {"renderer", "gpu-process", "utility"}) {
        QStringList sub;
        ClientApp::OnBeforeCommandLineProcessing(type, &sub);
        EXPECT_TRUE(sub.isEmpty()) << type;
    }
}

TEST(ClientApp, ChromiumFlagsKeepTheUsersAndTheSandboxUnlessRoot)
{
    const QByteArray user = ClientApp::chromiumFlags("  --lang=de ", false);
    EXPECT_TRUE(user.startsWith("--lang=de --disable-gpu --disable-software-rasterizer --enable-system-flash "));
    EXPECT_TRUE(user.endsWith(" --enable-smooth-scrolling"));
    EXPECT_TRUE(user.contains(" --autoplay-policy=no-user-gesture-required "));
    EXPECT_FALSE(user.contains("sandbox"));
    EXPECT_TRUE(ClientApp::chromiumFlags("", true).endsWith(" --no-sandbox"));
    EXPECT_TRUE(ClientApp::chromiumFlags("", true).startsWith("--disable-gpu "));
}

TEST(ClientHandler, CorrectsTheZoomOfAPageOnce)
{
    struct Case {
        float zoom, screenFactor, dpiStep;
        bool changes;
        float level;
    } cases[] = {
        {0.0f, 0.9f, 1.0f, true, -0.9f},
        {-0.9f, 0.9f, 1.0f, false, 0},  // already corrected
        {0.0f, 1.0f, 1.25f, true, -1.25f},
        {0.0f, 1.0f, 1.0f, false, 0},
        {0.0f, 1.2f, 2.0f, false, 0},
        {0.5f, 1.0f, 1.5f, false, 0},
        {0.0f, 0.6667f, 2.0f, true, -0.6667f},  // the screen factor wins over the DPI step
    };
    for (const Case& c : cases) {
        float level = 99;
        EXPECT_EQ(ClientHandler::zoomCorrection(c.zoom, c.screenFactor, c.dpiStep, &level), c.changes)
            << c.zoom << " " << c.screenFactor << " " << c.dpiStep;
        if (c.changes) {
            EXPECT_FLOAT_EQ(level, c.level);
        }
    }
}

TEST(ClientHandler, RefusesDragsThatOfferALink)
{
    EXPECT_TRUE(ClientHandler::refuseDrag(Qt::LinkAction));
    EXPECT_TRUE(ClientHandler::refuseDrag(Qt::CopyAction | Qt::LinkAction));
    EXPECT_FALSE(ClientHandler::refuseDrag(Qt::CopyAction));
    EXPECT_FALSE(ClientHandler::refuseDrag(Qt::CopyAction | Qt::MoveAction));
}

TEST(ClientHandler, ErrorPageShowsTheFailedUrlAsText)
{
    const QString html =
        ClientHandler::errorPageHtml("ravelin://portal/local/<b>&x", "ERR_FILE_NOT_FOUND", -6);
    EXPECT_EQ(html, "<html><body bgcolor=\"white\"><h2>Failed to load URL ravelin://portal/local/&lt;b&gt;&amp;x"
                    " with error ERR_FILE_NOT_FOUND (-6).</h2></body></html>");

    const QString uri = ClientHandler::makeDataUri(QString::fromUtf8("ä<+/="), "text/html");
    ASSERT_TRUE(uri.startsWith("data:text/html;base64,"));
    const QByteArray encoded = uri.mid(22).toLatin1();
    EXPECT_FALSE(encoded.contains('+') || encoded.contains('/') || encoded.contains('='));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromPercentEncoding(encoded))),
              QString::fromUtf8("ä<+/="));
}

TEST(LoadedFrames, KeepsFramesByIdentityNotByUrl)
{
    LoadedFrames frames;
    const FrameKey top{1, 0}, left{1, 1}, right{1, 2}, popup{2, 0};
    frames.loadEnd(top, "ravelin://portal/local/T/client.html");
    frames.loadEnd(left, "ravelin://portal/local/T/frame.html");
    frames.loadEnd(right, "ravelin://portal/local/T/frame.html");  // same URL, another frame
    EXPECT_TRUE(frames.chosen(true, "quick_set.html").isEmpty()) << "no hot-key page shown: nobody hears the key";
    frames.loadEnd(popup, "ravelin://portal/local/T/quick_set.html");
    frames.loadEnd(left, "ravelin://portal/local/T/frame.html");  // loads again: still one entry
    EXPECT_EQ(frames.chosen(false, "quick_set.html"), (QVector<FrameKey>{top, left, right, popup}));
    EXPECT_EQ(frames.chosen(true, "quick_set.html"), (QVector<FrameKey>{popup}));

    // A frame that navigated to the hot-key page is chosen by its current URL.
    frames.remove(right);
    frames.loadEnd(right, "ravelin://portal/local/T/quick_set.html?x");
    EXPECT_EQ(frames.chosen(true, "quick_set.html"), (QVector<FrameKey>{right, popup}));

    frames.removePage(1);
    EXPECT_EQ(frames.chosen(false, "quick_set.html"), (QVector<FrameKey>{popup}));
    frames.remove(popup);
    EXPECT_EQ(frames.size(), 0);
}

}  // namespace

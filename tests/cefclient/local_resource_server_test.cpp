// The local resource server's rules: rewrites, path cut, kinds, MIME types,
// decoding and containment, and the response redirects.
#include "cefclient/local_resource_server.h"
#include "theme_package_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

const QString kRoot = "ravelin://portal/";
const QString kBase = "ravelin://portal/local/";  // N = 23

class LocalResourceServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mp3 = QByteArray(1234, '\x7f');
        png = QByteArray("\x89PNG package bytes");
        gif = QByteArray("GIF89a package bytes");
        const QVector<ThemePackageSource> records = {
            {"theme/Test/bbs/index.html", "portal index"},
            {"theme/Test/bbs/my/profile/index.html", "profile"},
            {"theme/Test/bbs/_nuxt/app.js", "app()"},
            {"theme/Test/page.html", "page"},
            {"theme/Test/style.css", "body{}"},
            {"theme/Test/img.png", png},
            {"theme/Test/a b.png", "spaced image"},
            {"theme/Test/a%20b.html", "literal escape"},
            {"theme/Test/x y.html", "decoded name"},
            {"theme/Test/anim.gif", gif},
            {"theme/Test/song.mp3", mp3},
            {"theme/Test/empty.html", ""},
            {"theme/frontend/web/css/element-icons.woff", "wOFF icon font"},
            {"theme/frontend/web/a b.js", "portal script"},
        };
        const QString pak = app.filePath("theme.pak");
        QFile f(pak);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(buildThemePackage(records, 1, 0x44));
        f.close();
        ASSERT_TRUE(package.load(pak));

        QDir(app.path()).mkpath("screen");
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(app.filePath("screen/screen_1.png")));
        QDir(app.path()).mkpath("theme/Test");
        QFile dev(app.filePath("theme/Test/dev.html"));
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly));
        dev.write("from disk");

        ctx.portalRootUrl = kRoot;
        ctx.brand = "Test";
        ctx.appFolder = app.path();
        ctx.themeRoot = app.filePath("theme");
        ctx.package = &package;
    }

    QTemporaryDir app;
    ThemePackage package;
    LocalResourceServer::Context ctx;
    QByteArray mp3, png, gif;
};

TEST_F(LocalResourceServerTest, AnswersByTheRulesTable)
{
    const QByteArray network = "<network>";
    struct Case {
        QString url;
        QByteArray mime;  // network: not answered here
        QByteArray body;
    } cases[] = {
        {kRoot, "text/html", "portal index"},
        {kRoot + "my/profile/", "text/html", "profile"},
        {kRoot + "_nuxt/app.js", "application/javascript", "app()"},
        {kBase + "Test/page.html", "text/html", "page"},
        {kBase + "Test/page.html?lang=zh&x=.js", "text/html", "page"},  // the query does not type it
        {kBase + "Test/style.css", "text/css", "body{}"},
        {kBase + "Test/img.png", "image/png", png},
        {kBase + "Test/img.png?v=2", "text/html", png},  // not an image by its last four characters
        {kBase + "Test/anim.gif", "image/png", gif},     // GIF bytes unchanged, called PNG
        {kBase + "Test/a%20b.png", "image/png", "spaced image"},     // image paths are decoded
        {kBase + "Test/a%20b.html", "text/html", "literal escape"},  // text paths are not
        {kBase + "Test/x%20y.html", network, ""},
        {kBase + "Test/missing.html", network, ""},
        {kBase + "Test/empty.html", network, ""},
        {kBase + "Test/missing.png", network, ""},
        {kBase + "Test/missing.mp3", network, ""},
        {kRoot + "other.html", network, ""},  // no "local": the network's
        {"http://localhost:8000/xTest/page.html", "text/html", "page"},  // "local" anywhere, first N cut
        {kBase + "devices/TM450P/screen/screen_1.png", "image/png", "<png>"},
        {kBase + "screen/screen_2.png", "image/png", ""},            // missing file: empty image
        {kBase + "../screen/screen_1.png", "image/png", ""},         // leaves the folder
        {kBase + "screen%2F..%2Fscreen/screen_1.png", "image/png", ""},
    };
    for (const Case& c : cases) {
        const ResourceAnswer a = LocalResourceServer::GetResourceHandler(ctx, c.url);
        if (c.mime == network) {
            EXPECT_TRUE(a.network) << qPrintable(c.url);
            continue;
        }
        ASSERT_FALSE(a.network) << qPrintable(c.url);
        EXPECT_EQ(a.mimeType, c.mime) << qPrintable(c.url);
        if (c.body == "<png>") {
            QImage decoded;
            EXPECT_TRUE(decoded.loadFromData(a.body, "PNG")) << qPrintable(c.url);
            EXPECT_EQ(decoded.size(), QSize(4, 3));
        } else {
            EXPECT_EQ(a.body, c.body) << qPrintable(c.url);
        }
    }
}

// The portal's own web server, which the package stands in for: what the rules
// leave to the network is answered from the package by the URL's path.
TEST_F(LocalResourceServerTest, ThePortalServerAnswersFromThePackageByPath)
{
    struct Case {
        QString url;
        QByteArray mime;  // empty: unanswered
        QByteArray body;
    } cases[] = {
        {kRoot + "frontend/web/css/element-icons.woff", "font/woff", "wOFF icon font"},
        {kRoot + "frontend/web/css/element-icons.woff?v=2#x", "font/woff", "wOFF icon font"},
        {kRoot + "frontend/web/a%20b.js", "application/javascript", "portal script"},
        {kRoot + "frontend/web/css/missing.woff", "", ""},
        {kRoot + "Test/empty.html", "", ""},
        {kRoot + "local/Test/missing.html", "", ""},
        {"ravelin://other/frontend/web/css/element-icons.woff", "", ""},  // not the portal
        {"https://portal/frontend/web/css/element-icons.woff", "", ""},
    };
    for (const Case& c : cases) {
        const ResourceAnswer a = LocalResourceServer::portalServer(ctx, c.url);
        EXPECT_EQ(a.network, c.mime.isEmpty()) << qPrintable(c.url);
        EXPECT_EQ(a.mimeType, c.mime) << qPrintable(c.url);
        EXPECT_EQ(a.body, c.body) << qPrintable(c.url);
    }
}

// A text answer is typed by the requested file's own extension, whatever the
// folders on the way hold, the installation's folder among them, and in
// development mode from the theme folder alike.
TEST(LocalResourceServer, TextIsTypedByTheFileOwnExtension)
{
    QTemporaryDir tmp;
    const QString app = tmp.filePath("my.jsapp");
    const char* const files[] = {
        "Test/style.css", "Test/app.js", "Test/page.html", "Test/css.js/style.css", "Test/lib.css/page.html",
        "Test/x.js.map", "Test/APP.JS", "Test/v1.js/notes",
    };
    QVector<ThemePackageSource> records;
    for (const char* file : files) {
        records.push_back({QString("theme/") + file, QByteArray("body of ") + file});
        ASSERT_TRUE(QDir().mkpath(QFileInfo(app + "/theme/" + file).path()));
        QFile disk(app + "/theme/" + file);
        ASSERT_TRUE(disk.open(QIODevice::WriteOnly));
        disk.write(QByteArray("body of ") + file);
    }
    QFile pak(app + "/theme.pak");
    ASSERT_TRUE(pak.open(QIODevice::WriteOnly));
    pak.write(buildThemePackage(records, 0, 0x21));
    pak.close();
    ThemePackage package;
    ASSERT_TRUE(package.load(pak.fileName()));

    struct Case {
        const char* path;
        QByteArray mime;
    } cases[] = {
        {"Test/style.css", "text/css"},
        {"Test/app.js", "application/javascript"},
        {"Test/app.js?v=2.css", "application/javascript"},
        {"Test/page.html", "text/html"},
        {"Test/css.js/style.css", "text/css"},
        {"Test/lib.css/page.html", "text/html"},
        {"Test/x.js.map", "text/html"},
        {"Test/APP.JS", "text/html"},
        {"Test/v1.js/notes", "text/html"},
    };
    for (const bool devMode : {false, true}) {
        LocalResourceServer::Context ctx;
        ctx.portalRootUrl = kRoot;
        ctx.brand = "Test";
        ctx.appFolder = app;
        ctx.themeRoot = app + "/theme";
        ctx.devMode = devMode;
        ctx.package = &package;
        for (const Case& c : cases) {
            const ResourceAnswer a = LocalResourceServer::GetResourceHandler(ctx, kBase + c.path);
            ASSERT_FALSE(a.network) << c.path << (devMode ? " (development mode)" : "");
            EXPECT_EQ(a.mimeType, c.mime) << c.path << (devMode ? " (development mode)" : "");
            EXPECT_EQ(a.body, "body of " + QString(c.path).section('?', 0, 0).toUtf8()) << c.path;
        }
    }
}

TEST_F(LocalResourceServerTest, AudioCarriesStatusAndHeaders)
{
    const ResourceAnswer a = LocalResourceServer::GetResourceHandler(ctx, kBase + "Test/song.mp3");
    ASSERT_FALSE(a.network);
    EXPECT_EQ(a.mimeType, "audio/mpeg");
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.statusText, "ok");
    EXPECT_EQ(a.body, mp3);
    const QList<QPair<QByteArray, QByteArray>> headers = {{"accept-ranges", "bytes"}, {"Content-Length", "1234"}};
    EXPECT_EQ(a.headers, headers);
}

TEST_F(LocalResourceServerTest, DevelopmentModeReadsTheThemeFolderInsideItOnly)
{
    ctx.devMode = true;
    const ResourceAnswer a = LocalResourceServer::GetResourceHandler(ctx, kBase + "Test/dev.html");
    EXPECT_EQ(a.body, "from disk");
    EXPECT_EQ(a.mimeType, "text/html");
    EXPECT_TRUE(LocalResourceServer::GetResourceHandler(ctx, kBase + "../theme.pak").network);
    EXPECT_TRUE(LocalResourceServer::GetResourceHandler(ctx, kBase + "Test/page.html").network)
        << "development mode never reads the package";
}

TEST(LocalResourceServer, PathsStayInsideTheirFolder)
{
    struct Case {
        const char* relative;
        bool decode;
        const char* path;  // empty: refused
    } cases[] = {
        {"a/b.png", true, "/f/a/b.png"},
        {"a%20b.png", true, "/f/a b.png"},
        {"a%20b.png", false, "/f/a%20b.png"},
        {"..", true, ""},
        {"../a.png", true, ""},
        {"a/../../b.png", true, ""},
        {"%2e%2e/a.png", true, ""},
        {"%2E%2E/a.png", false, "/f/%2E%2E/a.png"},  // undecoded, it is just a name
        {"a%2f..%2fb.png", true, ""},
        {"a%2F..%2Fb.png", false, ""},
        {"a%5c..%5cb.png", true, ""},
        {"a\\..\\b.png", true, ""},
        {"/etc/passwd", true, ""},
        {"%2fetc/passwd", true, ""},
        {"C:/x.png", true, ""},
        {"a%00.png", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalResourceServer::containedPath("/f", c.relative, c.decode), QString(c.path)) << c.relative;
}

TEST(LocalResourceServer, RedirectsFontsAndLivePagesOnce)
{
    const LocalResourceServer::Settings s;
    const QString font = LocalResourceServer::fontRedirectUrl(s.portalRootUrl);
    struct Case {
        QString url, target;
    } cases[] = {
        {"https://cdn.invalid/fonts/a.woff", font},
        {"https://cdn.invalid/fonts/a.woff2?x", font},
        {kBase + "Test/fonts/b.ttf", font},
        {kBase + "Test/live.html", s.liveRedirectUrl},
        {kBase + "Test/live.html#a.woff", s.liveRedirectUrl},  // live wins
        {font, ""},                                            // the font itself stays
        {s.liveRedirectUrl, ""},
        {kBase + "Test/page.html", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalResourceServer::OnResourceResponse(s, c.url), c.target) << qPrintable(c.url);
    EXPECT_EQ(font, "ravelin://portal/frontend/web/css/element-icons.woff");
}

}  // namespace

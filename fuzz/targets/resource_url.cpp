// A URL into the local resource server's rules, with a package made by the
// project's writer, an application folder holding a screen image, and the
// developer's theme folder; beside them, outside every folder the server may
// read, a file and an image it must never serve.
//
// Checks: the folder rule gives a path inside its folder or none; no answer
// carries the outside file or image; the response rule never redirects a URL
// to itself.
#include "fuzz_support.h"

#include "cefclient/local_resource_server.h"
#include "cefclient/theme_package.h"
#include "theme_package_writer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

ThemePackage package;
LocalResourceServer::Context context;
LocalResourceServer::Settings settings;
QByteArray outsideText;
QByteArray outsidePng;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        rvlfuzz::fail(__FILE__, __LINE__, "cannot write " + path);
}

QByteArray pngOf(QRgb colour)
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The folder or inside it (after "." and ".." are resolved), or empty.
bool inside(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    return path.isEmpty() || clean == folder || clean.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    const QString root = rvlfuzz::scratchFolder();
    const QString app = root + QStringLiteral("/app");
    outsideText = "outside the served folders";
    outsidePng = pngOf(qRgb(200, 10, 10));
    writeFile(root + QStringLiteral("/secret.html"), outsideText);
    writeFile(root + QStringLiteral("/screen_secret.png"), outsidePng);
    writeFile(root + QStringLiteral("/theme/secret.html"), outsideText);
    writeFile(app + QStringLiteral("/screen_a.png"), pngOf(qRgb(10, 200, 10)));
    writeFile(app + QStringLiteral("/theme/Halvard/client.html"), "<p>dev</p>");
    writeFile(app + QStringLiteral("/theme/Halvard/song.mp3"), "ID3");

    const QVector<ThemePackageSource> records = {
        {QStringLiteral("theme/Halvard/client.html"), "<p>client</p>"},
        {QStringLiteral("theme/Halvard/client.js"), "let a = 1;"},
        {QStringLiteral("theme/Halvard/style.css"), "p {}"},
        {QStringLiteral("theme/Halvard/img.png"), pngOf(qRgb(10, 10, 200))},
        {QStringLiteral("theme/Halvard/song.mp3"), "ID3"},
        {QStringLiteral("theme/Halvard/bbs/index.html"), "<p>bbs</p>"},
        {QStringLiteral("theme/Halvard/bbs/_nuxt/app.js"), "nuxt"},
    };
    writeFile(app + QStringLiteral("/theme.pak"), buildThemePackage(records, 1, 0x5A));
    if (!package.load(app + QStringLiteral("/theme.pak")))
        rvlfuzz::fail(__FILE__, __LINE__, QStringLiteral("the writer's package does not load"));

    context.portalRootUrl = settings.portalRootUrl;
    context.brand = QStringLiteral("Halvard");
    context.appFolder = app;
    context.themeRoot = app + QStringLiteral("/theme");
    context.package = &package;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    for (bool decode : {false, true}) {
        for (const QString& folder : {context.appFolder, context.themeRoot}) {
            const QString path = LocalResourceServer::containedPath(folder, text, decode);
            FUZZ_CHECK(inside(path, folder), "the folder rule left " + folder + ": " + path);
        }
    }

    // As the page would ask: under the portal, and as it came.
    const QString base = LocalResourceServer::portalBaseUrl(context.portalRootUrl);
    for (const QString& url : {base + text, text}) {
        for (bool devMode : {false, true}) {
            context.devMode = devMode;
            const ResourceAnswer answer = LocalResourceServer::GetResourceHandler(context, url);
            FUZZ_CHECK(answer.network || !answer.mimeType.isEmpty(), "an answer without a type for " + url);
            FUZZ_CHECK(answer.body != outsideText && answer.body != outsidePng,
                       "a file outside the served folders was served for " + url);
        }
        const QString target = LocalResourceServer::OnResourceResponse(settings, url);
        FUZZ_CHECK(target.isEmpty() || target != url, "a response redirected to itself: " + url);
    }
    context.devMode = false;
    return 0;
}

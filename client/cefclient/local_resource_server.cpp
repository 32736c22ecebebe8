#include "cefclient/local_resource_server.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTextStream>
#include <QUrl>

LocalResourceServer::Settings LocalResourceServer::loadSettings()
{
    Settings s;
    QSettings settings;
    s.portalRootUrl = settings.value(QStringLiteral("browser/portalRootUrl"), s.portalRootUrl).toString();
    s.liveRedirectUrl = settings.value(QStringLiteral("browser/liveRedirectUrl"), s.liveRedirectUrl).toString();
    return s;
}

QString LocalResourceServer::decode(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString LocalResourceServer::containedPath(const QString& folder, const QString& relative, bool decodeIt)
{
    if (relative.contains(QLatin1String("%2f"), Qt::CaseInsensitive) ||
        relative.contains(QLatin1String("%5c"), Qt::CaseInsensitive))
        return QString();
    const QString rel = decodeIt ? decode(relative) : relative;
    if (rel.isEmpty() || rel.contains(QChar(0)) || rel.contains(QLatin1Char('\\')) ||
        rel.startsWith(QLatin1Char('/')) || (rel.size() >= 2 && rel[1] == QLatin1Char(':')))
        return QString();
    const QStringList segments = rel.split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")))
        return QString();
    return folder + QLatin1Char('/') + rel;
}

QByteArray LocalResourceServer::readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readAll().toUtf8();
}

QString LocalResourceServer::rewrite(const Context& ctx, const QString& url)
{
    QString u = url;
    const QString base = portalBaseUrl(ctx.portalRootUrl);
    if (u == ctx.portalRootUrl)
        u = base + ctx.brand + QStringLiteral("/bbs/index.html");
    if (u == ctx.portalRootUrl + QStringLiteral("my/profile/"))
        u = base + ctx.brand + QStringLiteral("/bbs/my/profile/index.html");
    if (u.contains(QLatin1String("/_nuxt/")))
        u.replace(QLatin1String("/_nuxt/"), QStringLiteral("/local/") + ctx.brand + QStringLiteral("/bbs/_nuxt/"));
    return u;
}

namespace {

QByteArray imageAsPng(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    QImage image;
    if (!image.load(path))
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The type of a text answer: a script or a style by the extension of the
// file that path names (letter case as written), a page otherwise.
QByteArray textMimeType(const QString& path)
{
    // Only the file's own name counts: a dot in a folder, in the query or in
    // the folder the program is installed in says nothing about the file.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringRef extension = dot < 0 ? QStringRef() : name.midRef(dot + 1);
    if (extension == QLatin1String("js"))
        return "application/javascript";
    if (extension == QLatin1String("css"))
        return "text/css";
    return "text/html";
}

}  // namespace

ResourceAnswer LocalResourceServer::GetResourceHandler(const Context& ctx, const QString& url)
{
    ResourceAnswer a;
    const QString u = rewrite(ctx, url);
    if (!u.contains(QLatin1String("local")))
        return a;

    const int n = portalBaseUrl(ctx.portalRootUrl).size();
    QString r = u.mid(n);
    const int query = r.indexOf(QLatin1Char('?'));
    if (query >= 0)
        r.truncate(query);
    const QString kind = u.right(4);
    auto entry = [&ctx](const QString& path) { return ctx.package ? ctx.package->file(path) : QByteArray(); };

    if (kind == QLatin1String(".png") || kind == QLatin1String(".gif")) {
        if (r.contains(QLatin1String("screen_"))) {
            QString rel = r;
            rel.remove(QStringLiteral("devices/TM450P/"));
            a.body = imageAsPng(containedPath(ctx.appFolder, rel, true));
        } else if (ctx.devMode) {
            a.body = imageAsPng(containedPath(ctx.themeRoot, r, true));
        } else {
            r = decode(r);
            a.body = entry(r);
            if (a.body.isEmpty())
                return a;
        }
        a.network = false;
        a.mimeType = "image/png";
        qDebug("local resource: %s", qPrintable(r));
        return a;
    }

    if (kind == QLatin1String(".mp3")) {
        if (ctx.devMode) {
            a.body = fileBytes(containedPath(ctx.themeRoot, r, true));
        } else {
            a.body = entry(decode(r));
            if (a.body.isEmpty())
                return a;
        }
        a.network = false;
        a.status = 200;
        a.statusText = "ok";
        a.mimeType = "audio/mpeg";
        a.headers = {{"accept-ranges", "bytes"}, {"Content-Length", QByteArray::number(a.body.size())}};
        return a;
    }

    if (ctx.devMode) {
        const QString path = containedPath(ctx.themeRoot, r, false);
        a.body = path.isEmpty() ? QByteArray() : readTextFile(path);
    } else {
        a.body = entry(r);
    }
    if (a.body.isEmpty())
        return a;
    a.network = false;
    a.mimeType = textMimeType(r);
    return a;
}

ResourceAnswer LocalResourceServer::portalServer(const Context& ctx, const QString& url)
{
    ResourceAnswer a;
    if (!ctx.package || ctx.portalRootUrl.isEmpty() || !url.startsWith(ctx.portalRootUrl))
        return a;
    const QString path = QUrl(url).path(QUrl::FullyDecoded).mid(1);
    a.body = ctx.package->file(path);
    if (a.body.isEmpty())
        return a;
    static const struct {
        const char* extension;
        const char* mimeType;
    } types[] = {
        {".html", "text/html"}, {".js", "application/javascript"}, {".css", "text/css"},
        {".json", "application/json"}, {".png", "image/png"}, {".gif", "image/gif"},
        {".jpg", "image/jpeg"}, {".svg", "image/svg+xml"}, {".mp3", "audio/mpeg"},
        {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
    };
    a.mimeType = "application/octet-stream";
    for (const auto& t : types) {
        if (path.endsWith(QLatin1String(t.extension))) {
            a.mimeType = t.mimeType;
            break;
        }
    }
    a.network = false;
    return a;
}

QString LocalResourceServer::OnResourceResponse(const Settings& settings, const QString& url)
{
    QString target;
    if (url.contains(QLatin1String(".ttf")) || url.contains(QLatin1String(".woff")))
        target = fontRedirectUrl(settings.portalRootUrl);
    if (url.contains(QLatin1String("live.html")))
        target = settings.liveRedirectUrl;
    // The font's own URL ends in ".woff": redirecting it would never end.
    return target == url ? QString() : target;
}

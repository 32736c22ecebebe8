#pragma once
// The local resource server's rules: which URLs are answered from the theme
// package or the application folder, with what body and MIME type, and which
// go to the network. A plain function of the URL and a context, so the glue
// (scheme handler, request interceptor) stays thin.
#include "cefclient/theme_package.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct ResourceAnswer {
    bool network = true;  // not answered here
    QByteArray mimeType;
    QByteArray body;
    int status = 200;
    QByteArray statusText;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class LocalResourceServer {
public:
    struct Settings {
        // Scheme and host, ending in "/". Our own scheme, so that the start
        // page and everything under it can be served by a scheme handler.
        QString portalRootUrl = QStringLiteral("ravelin://portal/");
        // The outside page that "live.html" requests go to.
        QString liveRedirectUrl = QStringLiteral("https://live.invalid/");
    };
    // The built-in settings, overridden by the "browser/portalRootUrl" and
    // "browser/liveRedirectUrl" values of the application's settings.
    static Settings loadSettings();

    struct Context {
        QString portalRootUrl;
        QString brand;
        QString appFolder;
        QString themeRoot;
        bool devMode = false;
        const ThemePackage* package = nullptr;
    };

    static QString portalBaseUrl(const QString& portalRootUrl) { return portalRootUrl + QStringLiteral("local/"); }
    static QString fontRedirectUrl(const QString& portalRootUrl)
    {
        return portalRootUrl + QStringLiteral("frontend/web/css/element-icons.woff");
    }

    // The portal rewrites, in order.
    static QString rewrite(const Context& ctx, const QString& url);
    static ResourceAnswer GetResourceHandler(const Context& ctx, const QString& url);
    // What the portal's own web server answers for a URL that the rules send
    // to the network. The portal is the package here: a URL under the portal
    // root is the package entry at its path (query and fragment cut,
    // escapes decoded), typed by its extension; a missing or empty entry and
    // any other URL stay unanswered.
    static ResourceAnswer portalServer(const Context& ctx, const QString& url);
    // After the response: where the request goes instead (fonts, "live.html"),
    // or empty when that would not change the URL.
    static QString OnResourceResponse(const Settings& settings, const QString& url);

    // folder + "/" + decode(relative), or empty when the decoded path would
    // leave the folder: ".." segments, encoded separators, NUL, absolute
    // paths and drive names are refused.
    static QString containedPath(const QString& folder, const QString& relative, bool decode);
    static QString decode(const QString& text);
    // Whole file as UTF-8 text; empty when it cannot be opened.
    static QByteArray readTextFile(const QString& path);
};

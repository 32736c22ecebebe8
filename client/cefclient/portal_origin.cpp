#include "cefclient/portal_origin.h"

PortalOrigin::PortalOrigin(const QString& portalRootUrl) : origin_(originOf(QUrl(portalRootUrl))) {}

QString PortalOrigin::originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("null");
    QString origin = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    const int port = url.port();
    const bool defaultPort = (port == 80 && url.scheme() == QLatin1String("http")) ||
                             (port == 443 && url.scheme() == QLatin1String("https"));
    if (port != -1 && !defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

bool PortalOrigin::allows(const QString& topOrigin, int frameId, const QString& reportedOrigin) const
{
    if (origin_ == QLatin1String("null") || topOrigin != origin_)
        return false;
    return frameId == 0 || reportedOrigin == origin_;
}

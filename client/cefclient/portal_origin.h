#pragma once
// The one origin rule of the page API: only frames of the portal's origin may
// send page requests (the window requests included), register for page events
// and receive them. Every entry of the page bridge asks allows() before it
// acts on anything a frame sent.
#include <QString>
#include <QUrl>

class PortalOrigin {
public:
    explicit PortalOrigin(const QString& portalRootUrl);

    // Whether frame frameId (0: the top frame) of a page belongs to the
    // portal. topOrigin is the origin of the URL the top frame shows, the
    // browser's own knowledge (originOf). A sub-frame's origin is the one the
    // top frame's bridge saw on its messages; it is believed only when the top
    // frame is a portal page, because a foreign top frame runs its own copy
    // of the bridge and can claim anything.
    bool allows(const QString& topOrigin, int frameId, const QString& reportedOrigin) const;

    // scheme://host[:port] as browsers write an origin (no default port);
    // "null" for a URL without a host.
    static QString originOf(const QUrl& url);
    QString origin() const { return origin_; }

private:
    QString origin_;
};

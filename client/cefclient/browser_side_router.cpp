#include "cefclient/browser_side_router.h"

#include "cefclient/client_app.h"
#include "cefclient/client_handler.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>

// The reply callback of one page request: the answer goes back through the
// router to the frame that asked. Answers from other threads cross to the
// main thread first; a router that is gone (page closed) takes nothing.
class RouterCallback : public QueryCallback, public std::enable_shared_from_this<RouterCallback> {
public:
    RouterCallback(BrowserSideRouter* router, int frameId, int queryId)
        : router_(router), frameId_(frameId), queryId_(queryId)
    {
    }

protected:
    void deliver(bool success, int errorCode, const QString& text) override
    {
        auto self = shared_from_this();
        auto send = [self, success, errorCode, text] {
            if (!self->router_)
                return;
            emit self->router_->answer(self->frameId_, self->queryId_, success, errorCode, text);
            self->router_->finished(self->frameId_, self->queryId_);
        };
        if (QThread::currentThread() == qApp->thread())
            send();
        else
            QMetaObject::invokeMethod(qApp, send, Qt::QueuedConnection);
    }

private:
    QPointer<BrowserSideRouter> router_;  // read on the main thread only
    const int frameId_;
    const int queryId_;
};

BrowserSideRouter::BrowserSideRouter(ClientHandler* client, QWebEnginePage* page, quint64 serial)
    : QObject(page), client_(client), page_(page), serial_(serial)
{
}

BrowserSideRouter::~BrowserSideRouter()
{
    for (const auto& weak : qAsConst(pending_)) {
        if (auto cb = weak.lock())
            cb->cancel();
    }
    if (client_)
        client_->OnFrameGone(serial_, 0);
}

QString BrowserSideRouter::originOf(const QUrl& url)
{
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

void BrowserSideRouter::post(const QVariantMap& message)
{
    const QString kind = message.value(QStringLiteral("kind")).toString();
    const int frame = message.value(QStringLiteral("frame")).toInt();
    if (kind == QLatin1String("query"))
        query(frame, message.value(QStringLiteral("id")).toInt(), message.value(QStringLiteral("request")).toString(),
              message.value(QStringLiteral("persistent")).toBool(), message.value(QStringLiteral("origin")).toString());
    else if (kind == QLatin1String("cancel"))
        cancel(frame, message.value(QStringLiteral("id")).toInt());
    else if (kind == QLatin1String("loadEnd"))
        loadEnd(frame, message.value(QStringLiteral("url")).toString());
    else if (kind == QLatin1String("gone"))
        frameGone(frame);
    else if (kind == QLatin1String("attach"))
        attach();
}

void BrowserSideRouter::attach()
{
    // A new top document: every frame of the old one is gone.
    cancelFrame(-1);
    if (client_)
        client_->OnFrameGone(serial_, 0);
}

void BrowserSideRouter::query(int frameId, int queryId, const QString& request, bool persistent,
                              const QString& frameOrigin)
{
    Q_UNUSED(persistent);
    if (!client_)
        return;
    // The top frame's origin is the browser's own knowledge. A sub-frame's is
    // what the top frame saw in event.origin, which is only believed when the
    // top frame is one of our own pages, running our bridge unaltered.
    const QString topOrigin = originOf(page_->url());
    const bool topIsLocal = page_->url().scheme().toUtf8() == ClientApp::kScheme;
    const QString origin = frameId == 0 || !topIsLocal ? topOrigin : frameOrigin;

    // Requests the dispatcher drops unanswered leave an expired entry behind.
    if (pending_.size() >= 256) {
        for (auto it = pending_.begin(); it != pending_.end();)
            it = it.value().expired() ? pending_.erase(it) : std::next(it);
    }
    auto callback = std::make_shared<RouterCallback>(this, frameId, queryId);
    pending_.insert({frameId, queryId}, callback);
    client_->OnQuery(page_, frameId, request, callback, origin);
}

void BrowserSideRouter::cancel(int frameId, int queryId)
{
    if (auto cb = pending_.take({frameId, queryId}).lock())
        cb->cancel();
}

void BrowserSideRouter::loadEnd(int frameId, const QString& url)
{
    if (client_)
        client_->OnFrameLoadEnd(serial_, frameId, url);
}

void BrowserSideRouter::frameGone(int frameId)
{
    cancelFrame(frameId == 0 ? -1 : frameId);
    if (client_)
        client_->OnFrameGone(serial_, frameId);
}

void BrowserSideRouter::finished(int frameId, int queryId)
{
    pending_.remove({frameId, queryId});
}

// frameId -1: every frame of the page.
void BrowserSideRouter::cancelFrame(int frameId)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (frameId == -1 || it.key().first == frameId) {
            if (auto cb = it.value().lock())
                cb->cancel();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

#include "cefclient/browser_side_router.h"

#include "cefclient/client_handler.h"
#include "common/log_ring.h"

#include <QCoreApplication>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>

#include <utility>

// The reply callback of one page request: the answer goes back through the
// router to the frame that asked. A success given while the page's call is
// still running becomes the call's reply; any other answer is a signal of its
// own. Answers from other threads cross to the main thread first; a router
// that is gone (page closed) takes nothing.
class RouterCallback : public QueryCallback, public std::enable_shared_from_this<RouterCallback> {
public:
    RouterCallback(BrowserSideRouter* router, int frameId, int queryId)
        : router_(router), frameId_(frameId), queryId_(queryId)
    {
    }

    // Main thread: the end of the page's call. The success answered during
    // it, or null; from now on answers are signals.
    QVariant endCall()
    {
        inCall_ = false;
        return std::exchange(reply_, QVariant());
    }

protected:
    void deliver(bool success, int errorCode, const QString& text) override
    {
        auto self = shared_from_this();
        auto send = [self, success, errorCode, text] {
            if (!self->router_)
                return;
            if (success && self->inCall_)
                self->reply_ = text;
            else if (success)
                emit self->router_->answered(self->frameId_, self->queryId_, text);
            else
                emit self->router_->failed(self->frameId_, self->queryId_, errorCode, text);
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
    bool inCall_ = true;  // main thread only, as is reply_
    QVariant reply_;
};

BrowserSideRouter::BrowserSideRouter(ClientHandler* client, QWebEnginePage* page, quint64 serial,
                                     const PortalOrigin& portal)
    : QObject(page), client_(client), page_(page), serial_(serial), portal_(portal),
      topOrigin_(PortalOrigin::originOf(page->url()))
{
    connect(page, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { topOrigin_ = PortalOrigin::originOf(url); });
    // A renderer that dies takes the page's documents with it, without a word.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { documentGone(0); });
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

const QStringList& BrowserSideRouter::acceptedEventNames()
{
    static const QStringList names{"mouseMove",      "DevicesChanged",   "OnDeviceData",
                                   "OnNotifySaveXml", "HotKeyMsg",        "OnRGBMusicData",
                                   "OnBrowserMsg",   "RefreshDownState", "RefreshUpdateState"};
    return names;
}

void BrowserSideRouter::post(const QJsonObject& message)
{
    const QString kind = message.value(QLatin1String("kind")).toString();
    const int frame = message.value(QLatin1String("frame")).toInt();
    const auto allowed = [&] {
        return portal_.allows(topOrigin_, frame, message.value(QLatin1String("origin")).toString());
    };
    if (kind == QLatin1String("register")) {
        if (allowed())
            registerCallback(frame, message.value(QLatin1String("name")).toString(),
                             message.value(QLatin1String("registration")).toInt());
    } else if (kind == QLatin1String("loadEnd")) {
        if (allowed())
            loadEnd(frame, message.value(QLatin1String("url")).toString());
    } else if (kind == QLatin1String("cancel")) {
        cancel(frame, message.value(QLatin1String("id")).toInt());
    } else if (kind == QLatin1String("gone")) {
        documentGone(frame);
    } else if (kind == QLatin1String("attach")) {
        // A new top document: every document of the old one is gone.
        documentGone(0);
    }
}

QVariant BrowserSideRouter::query(int queryId, const QString& request)
{
    return frameQuery(0, queryId, request, QString());
}

QVariant BrowserSideRouter::frameQuery(int frameId, int queryId, const QString& request, const QString& origin)
{
    if (!portal_.allows(topOrigin_, frameId, origin)) {
        logPrintf("page request from %s refused: not a page of this program\n",
                  qPrintable(frameId == 0 ? topOrigin_ : origin));
        return QVariant();
    }
    if (!client_)
        return QVariant();
    // Requests the dispatcher drops unanswered leave an expired entry behind.
    if (pending_.size() >= 256) {
        for (auto it = pending_.begin(); it != pending_.end();)
            it = it.value().expired() ? pending_.erase(it) : std::next(it);
    }
    auto callback = std::make_shared<RouterCallback>(this, frameId, queryId);
    pending_.insert({frameId, queryId}, callback);
    client_->OnQuery(page_, request, callback);
    return callback->endCall();
}

void BrowserSideRouter::cancel(int frameId, int queryId)
{
    if (auto cb = pending_.take({frameId, queryId}).lock())
        cb->cancel();
}

void BrowserSideRouter::registerCallback(int frameId, const QString& name, int registration)
{
    if (!callbacks_.contains(name))
        callbacks_.insert(name, {frameId, registration});
}

void BrowserSideRouter::loadEnd(int frameId, const QString& url)
{
    if (client_)
        client_->OnFrameLoadEnd(serial_, frameId, url);
}

void BrowserSideRouter::deliverEvent(int throughFrame, const QString& name, const QVariantList& args)
{
    if (!acceptedEventNames().contains(name))
        return;
    // Sent also when nothing is registered for the name (registration 0):
    // the page drops it, and what reaches each page stays visible on its wire.
    const Registration owner = callbacks_.value(name);
    emit pageEvent(throughFrame, owner.frame, owner.number, name, args);
}

void BrowserSideRouter::documentGone(int frameId)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (frameId == 0 || it.key().first == frameId) {
            if (auto cb = it.value().lock())
                cb->cancel();
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = callbacks_.begin(); it != callbacks_.end();)
        it = frameId == 0 || it->frame == frameId ? callbacks_.erase(it) : std::next(it);
    if (client_)
        client_->OnFrameGone(serial_, frameId);
}

void BrowserSideRouter::finished(int frameId, int queryId)
{
    pending_.remove({frameId, queryId});
}

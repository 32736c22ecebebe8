#pragma once
// The native end of one page's bridge, published to the page's top frame over
// its QWebChannel as "ravelinBridge". Sub-frames reach it through the top
// frame, which names them by a frame id of its own (0 is the top frame).
// Lives on the Qt main thread, as a child of its page.
//
// The page writes its messages into the "inbox" property: a method call over
// the channel always costs a reply message as well, a property write does not,
// and the page never needs a reply beyond the answers and events below.
// Nothing reaches the page through property updates: its channel never says
// it is ready for them (page_bridge.js), which keeps the channel from polling
// for changed properties while the program is idle. Signals are the only way
// to the page.
#include "cefclient/query_callback.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class ClientHandler;
class QWebEnginePage;

class BrowserSideRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap inbox READ inbox WRITE post NOTIFY inboxChanged)
public:
    BrowserSideRouter(ClientHandler* client, QWebEnginePage* page, quint64 serial);
    ~BrowserSideRouter() override;

    quint64 serial() const { return serial_; }
    QWebEnginePage* page() const { return page_; }
    // scheme://host[:port] of url, as MessageEvent::origin carries it.
    static QString originOf(const QUrl& url);

    // A message of the page: {kind, frame, id, request, persistent, origin,
    // url}, by kind "attach", "query", "cancel", "loadEnd" or "gone".
    void post(const QVariantMap& message);
    QVariantMap inbox() const { return QVariantMap(); }

    void attach();
    void query(int frameId, int queryId, const QString& request, bool persistent, const QString& frameOrigin);
    void cancel(int frameId, int queryId);
    void loadEnd(int frameId, const QString& url);
    void frameGone(int frameId);

signals:
    void inboxChanged();  // never emitted: the inbox is write-only
    void answer(int frameId, int queryId, bool success, int errorCode, const QString& text);
    void pageEvent(int frameId, const QString& name, const QVariantList& args);

private:
    friend class RouterCallback;
    void finished(int frameId, int queryId);
    void cancelFrame(int frameId);

    QPointer<ClientHandler> client_;
    QWebEnginePage* page_;
    const quint64 serial_;
    QHash<QPair<int, int>, std::weak_ptr<QueryCallback>> pending_;
};

#pragma once
// The native end of one page's bridge, published to the page's top frame over
// its QWebChannel as "ravelinBridge". Sub-frames reach it through the top
// frame, which names each document by a frame id of its own (0 is the top
// frame). Lives on the Qt main thread, as a child of its page.
//
// Everything a frame sends passes the portal origin rule here first: page
// requests (the window requests included), event registrations and load ends
// of frames of another origin are dropped unanswered, so such frames neither
// act on the program nor receive its page events.
//
// A page request is a method call: the command runs during the call, and a
// success it answers at once travels back as the call's reply, one message
// each way. Answers that come later are signals. Everything else the page
// writes into the "inbox" property: a method call always costs a reply
// message, a property write does not, and those messages need none.
// Nothing reaches the page through property updates: its channel never says
// it is ready for them (page_bridge.js), which keeps the channel from polling
// for changed properties while the program is idle.
#include "cefclient/portal_origin.h"
#include "cefclient/query_callback.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <memory>

class ClientHandler;
class QWebEnginePage;

class BrowserSideRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonObject inbox READ inbox WRITE post NOTIFY inboxChanged)
public:
    BrowserSideRouter(ClientHandler* client, QWebEnginePage* page, quint64 serial, const PortalOrigin& portal);
    ~BrowserSideRouter() override;

    quint64 serial() const { return serial_; }
    QWebEnginePage* page() const { return page_; }

    // A page request of the top frame, or of a sub-frame with the origin the
    // top frame saw it come from. The reply: the success text when the
    // request was answered during the call, else null (the answer, if any,
    // comes as a signal).
    Q_INVOKABLE QVariant query(int queryId, const QString& request);
    Q_INVOKABLE QVariant frameQuery(int frameId, int queryId, const QString& request, const QString& origin);

    // A message of the page: {kind, frame, ...} by kind "attach", "cancel"
    // (id), "register" (name, registration), "loadEnd" (url) or "gone";
    // messages of sub-frames carry the origin the top frame saw them come
    // from.
    void post(const QJsonObject& message);
    QJsonObject inbox() const { return QJsonObject(); }

    // One page event delivered through frame throughFrame: runs the
    // registration in force for its name, if there is one (numbers start
    // at 1).
    void deliverEvent(int throughFrame, const QString& name, const QVariantList& args);

    // The event names a page can register for, in the order they are tested.
    static const QStringList& acceptedEventNames();

signals:
    void inboxChanged();  // never emitted: the inbox is write-only
    // The answers that do not travel as a reply: few arguments, as each costs
    // its conversion.
    void answered(int frameId, int queryId, const QString& text);
    void failed(int frameId, int queryId, int errorCode, const QString& text);
    // registration 0: nothing is registered for the name.
    void pageEvent(int throughFrame, int ownerFrame, int registration, const QString& name, const QVariantList& args);

private:
    friend class RouterCallback;
    struct Registration {
        int frame = 0;
        int number = 0;
    };

    void cancel(int frameId, int queryId);
    void registerCallback(int frameId, const QString& name, int registration);
    void loadEnd(int frameId, const QString& url);
    // The document behind frameId has gone (0: the top document, and with it
    // every frame of the page): its requests, registrations and load end go.
    void documentGone(int frameId);
    void finished(int frameId, int queryId);

    QPointer<ClientHandler> client_;
    QWebEnginePage* page_;
    const quint64 serial_;
    const PortalOrigin portal_;
    QString topOrigin_;  // of the URL the top frame shows
    QHash<QPair<int, int>, std::weak_ptr<QueryCallback>> pending_;
    // Event name -> the registration in force: the first one made for it in
    // this page, until the document that made it goes.
    QHash<QString, Registration> callbacks_;
};

#pragma once
// One page request on its way from the page bridge to the command dispatcher:
// posted at high priority to the listener view, which hands text and callback
// to the dispatcher on the Qt main thread.
#include "cefclient/query_callback.h"

#include <QEvent>
#include <QString>

// The event type of every MessageEvent, fixed for the life of the process.
QEvent::Type messageEventType();

class MessageEvent : public QEvent {
public:
    // origin: scheme://host[:port] of the frame that asked, as the browser saw
    // it (the dispatcher uses it to refuse requests from foreign pages).
    MessageEvent(const QString& text, QueryCallbackRef callback, const QString& origin = QString());

    QString text() const { return text_; }
    QueryCallbackRef callback() const { return callback_; }
    QString origin() const { return origin_; }

private:
    QString text_;
    QueryCallbackRef callback_;
    QString origin_;
};

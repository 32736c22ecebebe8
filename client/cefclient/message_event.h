#pragma once
// One page request on its way from the page bridge to the command dispatcher:
// handed to the listener view, which passes text and callback to the
// dispatcher on the Qt main thread.
#include "cefclient/query_callback.h"

#include <QEvent>
#include <QString>

// The event type of every MessageEvent, fixed for the life of the process.
QEvent::Type messageEventType();

class MessageEvent : public QEvent {
public:
    MessageEvent(const QString& text, QueryCallbackRef callback);

    QString text() const { return text_; }
    QueryCallbackRef callback() const { return callback_; }

private:
    QString text_;
    QueryCallbackRef callback_;
};

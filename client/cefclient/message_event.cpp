#include "cefclient/message_event.h"

QEvent::Type messageEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType(-1));
    return type;
}

MessageEvent::MessageEvent(const QString& text, QueryCallbackRef callback)
    : QEvent(messageEventType()), text_(text), callback_(std::move(callback))
{
}

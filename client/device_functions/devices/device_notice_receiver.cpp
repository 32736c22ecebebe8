#include "device_functions/devices/device_notice_receiver.h"

#include "platform/hid/hid_port.h"

#include <QMetaObject>

device_notice_receiver::device_notice_receiver(QObject* parent)
    : QObject(parent), handle_(rvl::hid::registerReceiver(&device_notice_receiver::receive, this))
{
}

device_notice_receiver::~device_notice_receiver()
{
    // Waits for a post that is under way; the messages it queued go with the
    // object.
    rvl::hid::unregisterReceiver(handle_);
}

void device_notice_receiver::receive(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* self = static_cast<device_notice_receiver*>(context);
    QMetaObject::invokeMethod(
        self, [self, message, wParam, lParam] { emit self->noticed(message, wParam, lParam); }, Qt::QueuedConnection);
}

#pragma once
// The stand-in for a native window handle that the device libraries post to:
// a receiver of the HID port layer's registry. The libraries post from their
// own threads (the wireless mouse library's notify thread posts
// WM_DEVICE_NOTIFY); each message is handed on to the thread this object
// lives on and emitted there as noticed().
#include <QObject>

#include <cstdint>

class device_notice_receiver : public QObject {
    Q_OBJECT
public:
    // The wireless mouse library's notice: wParam packs bytes 1, 2, 4 and 5
    // of the mouse's notify report, lowest first.
    static constexpr quint32 kDeviceNotify = 0x7EB;

    explicit device_notice_receiver(QObject* parent = nullptr);
    // After it returns no message reaches the object, and none still queued
    // is emitted.
    ~device_notice_receiver() override;

    // The handle to give the libraries; never 0.
    uintptr_t handle() const { return handle_; }

signals:
    void noticed(quint32 message, quintptr wParam, qintptr lParam);

private:
    static void receive(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam);

    uintptr_t handle_;
};

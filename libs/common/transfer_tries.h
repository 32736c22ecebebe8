#pragma once
// Three tries of one HID transfer with a pause after each failed one (the
// last too); after the third failure its text is traced with the system
// error, which lastError() still holds when this returns false.
#include "libs/common/trace.h"
#include "platform/hid/hid_port.h"

constexpr int kTransferTries = 3;

template <typename Transfer>
bool TryTransfer(const char* failureText, unsigned pauseMs, Transfer transfer)
{
    for (int attempt = 0; attempt < kTransferTries; ++attempt) {
        if (transfer())
            return true;
        rvl::hid::sleepMs(pauseMs);
    }
    const uint32_t error = rvl::hid::lastError();
    Trace(failureText, int(error));
    rvl::hid::setLastError(error);
    return false;
}

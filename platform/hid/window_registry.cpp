// Message receivers in place of window handles. A post calls the receiver on
// the posting thread; unregisterReceiver() waits for a call in progress on
// another thread, so that the receiver's context can be freed right after it.
#include "platform/hid/hid_port.h"

#include <map>
#include <memory>
#include <mutex>

namespace rvl::hid {

namespace {

struct Entry {
    Receiver receiver;
    void* context;
    // Held for each call and to retire the entry; recursive, so that a
    // receiver may unregister itself or post to itself.
    std::recursive_mutex callMutex;
    bool alive = true;  // guarded by callMutex
};

// Guards the map and the handle counter; never held while a receiver runs.
std::mutex registryMutex;
std::map<WindowHandle, std::shared_ptr<Entry>> receivers;
WindowHandle lastHandle = 0x10000;

std::shared_ptr<Entry> find(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = receivers.find(window);
    return it == receivers.end() ? nullptr : it->second;
}

}  // namespace

WindowHandle registerReceiver(Receiver receiver, void* context)
{
    if (!receiver)
        return 0;
    auto entry = std::make_shared<Entry>();
    entry->receiver = receiver;
    entry->context = context;
    std::lock_guard<std::mutex> lock(registryMutex);
    // Handle values are never reused, so a stale handle names no receiver.
    lastHandle += 4;
    receivers.emplace(lastHandle, std::move(entry));
    return lastHandle;
}

void unregisterReceiver(WindowHandle window)
{
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = receivers.find(window);
        if (it == receivers.end())
            return;
        entry = std::move(it->second);
        receivers.erase(it);
    }
    std::lock_guard<std::recursive_mutex> lock(entry->callMutex);
    entry->alive = false;
}

bool isWindow(WindowHandle window) { return find(window) != nullptr; }

bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const std::shared_ptr<Entry> entry = find(window);
    if (!entry) {
        setLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(entry->callMutex);
    if (!entry->alive) {
        setLastError(1400);
        return false;
    }
    entry->receiver(entry->context, message, wParam, lParam);
    return true;
}

}  // namespace rvl::hid

#include "device_functions/devices/main_window_link.h"

#include <atomic>

namespace {

// Read from pool threads while the main thread sets them.
std::atomic<DeviceFunctions*> mainFunctions{nullptr};
std::atomic<uintptr_t> windowHandle{0};

}  // namespace

void setMainDeviceFunctions(DeviceFunctions* functions) { mainFunctions = functions; }
DeviceFunctions* mainDeviceFunctions() { return mainFunctions; }

void setMainWindowHandle(uintptr_t handle) { windowHandle = handle; }
uintptr_t mainWindowHandle() { return windowHandle; }

#pragma once
// What the device engine needs of the main window, which it cannot reach
// itself: the DeviceFunctions whose library bindings the device scan opens
// (the appliers call the keyboard and mouse libraries through the same
// bindings), and the native handle the libraries are given to post to. The
// window sets both when it is built and clears them when it goes; without a
// window the appliers find no binding and the libraries get handle 0.
#include <cstdint>

class DeviceFunctions;

void setMainDeviceFunctions(DeviceFunctions* functions);
DeviceFunctions* mainDeviceFunctions();

void setMainWindowHandle(uintptr_t handle);
uintptr_t mainWindowHandle();

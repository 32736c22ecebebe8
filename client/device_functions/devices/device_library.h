#pragma once
// One of the system's own device libraries (the RGB keyboard's, the wireless
// mouse's), loaded from the application folder by absolute path and kept to
// itself: both libraries export the same names, so neither may lend its
// symbols to the other or to the program (RTLD_LOCAL). Entries are looked up
// by export name. A loaded library stays loaded until the process ends: its
// threads are stopped through its own entries (UnInitDevice), never by
// unloading it under them.
#include <QString>

class device_library {
public:
    // Loads <library folder>/fileName, the folder being the one the device
    // access library comes from (devices_handler::libraryFolder()); true when
    // it is loaded now or was before. A folder that is not absolute loads
    // nothing.
    bool load(const char* fileName);
    bool loaded() const { return handle_ != nullptr; }
    // The export of that name, or null (also before a load).
    void* entry(const char* name) const;

private:
    void* handle_ = nullptr;
};

#pragma once
// Bounded waits of the guest's tests for the kernel to finish its work.
#include "platform/hid/hid_port.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace hidkernel {

template <typename Cond>
bool eventually(Cond cond, int ms = 10000)
{
    for (int i = 0; i < ms / 5 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
}

// A node appears while its driver still starts the device, and the kernel
// drops input reports until it is done: the driver's link in sysfs says so.
inline bool driversBound()
{
    DIR* dir = opendir("/sys/bus/hid/devices");
    if (!dir)
        return false;
    bool bound = true;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            bound = bound && access((std::string("/sys/bus/hid/devices/") + entry->d_name + "/driver").c_str(), F_OK) == 0;
    closedir(dir);
    return bound;
}

// The device of that vendor is listed with that many collections, ready.
inline bool plugged(uint16_t vendorId, size_t collections)
{
    size_t count = 0;
    for (const rvl::hid::InterfaceInfo& info : rvl::hid::enumerate())
        count += info.vendorId == vendorId;
    return count == collections && driversBound();
}

}  // namespace hidkernel

#pragma once
// The HID port layer on Linux hidraw: collections from sysfs (the HID device's
// uevent, its report descriptor, the USB interface above it) and reports
// through the hidraw node's ioctls, read() and write().
#include "platform/hid/hid_backend.h"

namespace rvl::hid {

class HidrawBackend : public Backend {
public:
    // The roots are "/sys" and "/dev" on a running system; tests point them
    // at a tree of their own.
    explicit HidrawBackend(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

    std::vector<Collection> enumerate() override;
    std::unique_ptr<OpenCollection> open(const Collection& collection, bool readAccess, uint32_t* error) override;

private:
    std::string sysfsRoot_;
    std::string devRoot_;
};

// The Windows error for a failed system call's errno.
uint32_t errorFromErrno(int error);

}  // namespace rvl::hid

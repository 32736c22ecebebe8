#pragma once
// A HID device on the guest kernel's uhid: created from a report descriptor,
// answering feature reports from a device model on a thread of its own, the
// way firmware answers them over USB.
#include "platform/hid/device_models.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct uhid_event;

namespace hidkernel {

using Bytes = std::vector<uint8_t>;

class UhidDevice {
public:
    UhidDevice(const std::string& name, uint16_t vendorId, uint16_t productId, const Bytes& descriptor,
               const std::string& phys, rvl::hid::models::Model model);
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    bool created() const { return fd_ >= 0; }
    // Sends an input report (report id first) to the host.
    bool input(const Bytes& report);
    // Removes the device from the bus.
    void unplug();
    // The next feature read is never answered: the device goes away instead.
    void unplugOnNextRead() { unplugOnRead_ = true; }
    bool plugged() const { return plugged_; }

    // The device model, under the device's lock.
    void with(const std::function<void(rvl::hid::models::ModelDevice&)>& use);
    // Every feature report written to the device, as it arrived.
    std::vector<Bytes> written();

private:
    void serve();
    void handle(const ::uhid_event& event);
    void send(const ::uhid_event& event);

    int fd_ = -1;
    int stopFd_ = -1;
    Bytes descriptor_;
    std::atomic<bool> plugged_{false};
    std::atomic<bool> unplugOnRead_{false};
    std::mutex mutex_;  // guards model_ and written_
    rvl::hid::models::ModelDevice model_;
    std::vector<Bytes> written_;
    std::thread thread_;
};

}  // namespace hidkernel

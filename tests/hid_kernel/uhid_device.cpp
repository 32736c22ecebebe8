#include "uhid_device.h"

#include "platform/hid/report_descriptor.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>

namespace hidkernel {

UhidDevice::UhidDevice(const std::string& name, uint16_t vendorId, uint16_t productId, const Bytes& descriptor,
                       const std::string& phys, rvl::hid::models::Model model)
    : descriptor_(descriptor), model_(model)
{
    fd_ = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd_ < 0)
        return;
    uhid_event event{};
    event.type = UHID_CREATE2;
    std::strncpy(reinterpret_cast<char*>(event.u.create2.name), name.c_str(), sizeof event.u.create2.name - 1);
    std::strncpy(reinterpret_cast<char*>(event.u.create2.phys), phys.c_str(), sizeof event.u.create2.phys - 1);
    event.u.create2.rd_size = uint16_t(descriptor.size());
    event.u.create2.bus = 0x03;  // BUS_USB
    event.u.create2.vendor = vendorId;
    event.u.create2.product = productId;
    std::memcpy(event.u.create2.rd_data, descriptor.data(), descriptor.size());
    if (::write(fd_, &event, sizeof event) != ssize_t(sizeof event)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    plugged_ = true;
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread(&UhidDevice::serve, this);
}

UhidDevice::~UhidDevice()
{
    if (fd_ < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
    unplug();
    ::close(stopFd_);
    ::close(fd_);
}

void UhidDevice::send(const uhid_event& event)
{
    [[maybe_unused]] const ssize_t n = ::write(fd_, &event, sizeof event);
}

bool UhidDevice::input(const Bytes& report)
{
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = uint16_t(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    return plugged_ && ::write(fd_, &event, sizeof event) == ssize_t(sizeof event);
}

void UhidDevice::unplug()
{
    if (!plugged_.exchange(false))
        return;
    uhid_event event{};
    event.type = UHID_DESTROY;
    send(event);
}

void UhidDevice::with(const std::function<void(rvl::hid::models::ModelDevice&)>& use)
{
    std::lock_guard<std::mutex> lock(mutex_);
    use(model_);
}

std::vector<Bytes> UhidDevice::written()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

void UhidDevice::serve()
{
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        uhid_event event{};
        if (::read(fd_, &event, sizeof event) <= 0)
            continue;
        handle(event);
    }
}

void UhidDevice::handle(const uhid_event& event)
{
    if (event.type == UHID_GET_REPORT) {
        if (unplugOnRead_.exchange(false)) {
            unplug();
            return;
        }
        // The whole feature report of that id, as the descriptor sizes it.
        const auto parsed = rvl::hid::parseReportDescriptor(descriptor_.data(), descriptor_.size());
        size_t length = 1;
        for (const auto& collection : parsed.collections)
            if (collection.hasId(rvl::hid::ReportKind::Feature, event.u.get_report.rnum))
                length = collection.featureLength;
        Bytes answer;
        with([&](rvl::hid::models::ModelDevice& model) { answer = model.answer(event.u.get_report.rnum, length); });
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = 0;
        reply.u.get_report_reply.size = uint16_t(answer.size());
        std::memcpy(reply.u.get_report_reply.data, answer.data(), answer.size());
        send(reply);
    } else if (event.type == UHID_SET_REPORT) {
        const uint8_t* data = event.u.set_report.data;
        const Bytes report(data, data + event.u.set_report.size);
        with([&](rvl::hid::models::ModelDevice& model) {
            model.take(report.data(), report.size());
            written_.push_back(report);
        });
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = 0;
        send(reply);
    }
}

}  // namespace hidkernel

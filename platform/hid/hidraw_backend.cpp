/*
 * Finds and drives HID devices through the hidraw nodes of Linux. Enumeration reads each node's
 * uevent and report descriptor from sysfs, splits the node into collections and stores its device
 * path as their location, which open() uses later. Several collections can share a node, so each
 * handle opens the node itself and drops input reports whose id belongs to another collection. A
 * read polls the node together with an eventfd, through which wake() can end it from another
 * thread. Failed system calls are turned from errno into the kError codes.
 */
#include "platform/hid/hidraw_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rvl::hid {

uint32_t errorFromErrno(int error)
{
    switch (error) {
    case ENODEV:
    case ENXIO:
    case ESHUTDOWN:
        return kErrorDeviceNotConnected;
    case ENOENT:
        return kErrorFileNotFound;
    case EACCES:
    case EPERM:
        return kErrorAccessDenied;
    case EINVAL:
        return kErrorInvalidParameter;
    case ETIMEDOUT:
        return kErrorTimeout;
    // EIO, EPIPE and EPROTO end up here too; for transfers, failure() first checks whether they
    // mean that the device has gone.
    default:
        return kErrorGenFailure;
    }
}

namespace {

std::string readText(const std::string& path)
{
    // A file that cannot be opened gives empty text, which the callers treat as a missing value.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string dirName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    // Follows the links of sysfs, so that dirName() on the result climbs the real device tree and
    // not the class directory.
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string ueventValue(const std::string& uevent, const std::string& key)
{
    std::istringstream lines(uevent);
    std::string line;
    // The "=" is part of the comparison, so a key does not match a longer one that merely starts
    // with it.
    while (std::getline(lines, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return "";
}

// HID_ID=0003:0000258A:0000002E
bool parseHidId(const std::string& text, uint16_t* vendorId, uint16_t* productId)
{
    unsigned bus = 0, vendor = 0, product = 0;
    // The bus is read only to check the form. The sample line gives 0x258A and 0x002E; on failure
    // the outputs keep their values.
    if (std::sscanf(text.c_str(), "%x:%x:%x", &bus, &vendor, &product) != 3 || vendor > 0xFFFF || product > 0xFFFF)
        return false;
    *vendorId = uint16_t(vendor);
    *productId = uint16_t(product);
    return true;
}

// The USB interface number when the HID device sits on an interface of a
// composite USB device (Windows writes "&mi_NN" only then), else -1.
int usbInterfaceNumber(const std::string& interfaceDir)
{
    const std::string number = readText(interfaceDir + "/bInterfaceNumber");
    const std::string count = readText(dirName(interfaceDir) + "/bNumInterfaces");
    // The count is decimal, while the interface number below is hexadecimal: "0a" is interface 10.
    if (number.empty() || count.empty() || std::strtoul(count.c_str(), nullptr, 10) < 2)
        return -1;
    return int(std::strtoul(number.c_str(), nullptr, 16) & 0xFF);
}

// A stable instance text: the same port (or the same virtual device's
// physical name) gives the same one after a re-plug, as Windows does.
std::string instanceOf(const std::string& uevent, const std::string& parentDir)
{
    // Without a physical name, the parent directory and the device name stand in for it.
    std::string key = ueventValue(uevent, "HID_PHYS");
    if (key.empty())
        key = parentDir + "/" + ueventValue(uevent, "HID_NAME");
    key += "|" + ueventValue(uevent, "HID_UNIQ");
    return instanceText(key);
}

// Owns both descriptors and closes them in its destructor. wake() may run on another thread during
// a read, which is why the counter is atomic.
class HidrawCollection : public OpenCollection {
public:
    HidrawCollection(int fd, int wakeFd, const Collection& collection)
        : fd_(fd), wakeFd_(wakeFd), reports_(collection.reports)
    {
    }
    ~HidrawCollection() override
    {
        ::close(fd_);
        ::close(wakeFd_);
    }

    uint32_t setFeature(const uint8_t* report, size_t length) override
    {
        // The ioctl takes a writable buffer, so the caller's const report is copied.
        std::vector<uint8_t> copy(report, report + length);
        if (ioctl(fd_, HIDIOCSFEATURE(length), copy.data()) < 0)
            return failure();
        return kErrorSuccess;
    }

    uint32_t getFeatureAnswer(uint8_t* report, size_t length, size_t* answered) override
    {
        const int count = ioctl(fd_, HIDIOCGFEATURE(length), report);
        if (count < 0)
            return failure();
        *answered = std::min(size_t(count), length);
        // A short answer is filled up with zeros: 6 bytes into a length of 8 set *answered to 6
        // and clear bytes 6 and 7.
        std::fill(report + *answered, report + length, 0);
        return kErrorSuccess;
    }

    uint32_t writeOutput(const uint8_t* report, size_t length) override
    {
        if (::write(fd_, report, length) < 0)
            return failure();
        return kErrorSuccess;
    }

    int readInput(uint8_t* buffer, size_t length, int timeoutMs, uint32_t* error) override
    {
        const unsigned generation = wakes_.load();
        // A fixed deadline keeps signals, stale wakes and reports of other collections from
        // prolonging the wait, since each round polls only for the time left.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                wait = int(std::max<long long>(0, left.count()));
            }
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            const int ready = poll(fds, 2, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return *error = errorFromErrno(errno), -1;
            // Reading the eventfd sets it back to 0; otherwise poll would return at once every
            // time. An event left by a wake() from before this read is drained here and ignored,
            // as the counter has not changed since. A real wake wins over a waiting report, which
            // stays in the node for the next read.
            if (fds[1].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &count, sizeof count);
                if (wakes_.load() != generation)
                    return *error = kErrorOperationAborted, 0;
            }
            // Tested before POLLIN, so a lost device is reported even if the node also claims to
            // have data.
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
                return *error = kErrorDeviceNotConnected, -1;
            if (fds[0].revents & POLLIN) {
                const int count = takeReport(buffer, length, error);
                if (count != 0)
                    return count;
            }
            // Nothing became ready in the time left. A ready result without a report for this
            // collection goes round again instead.
            if (ready == 0)
                return *error = kErrorTimeout, 0;
        }
    }

    void wake() override
    {
        // The counter must rise before the event is written. The other way round, a reader could
        // drain the event, find the counter unchanged and go back to sleep.
        ++wakes_;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    }

private:
    // One report from the node; 0 when it belongs to another collection of
    // the node (or none was there after all).
    int takeReport(uint8_t* buffer, size_t length, uint32_t* error)
    {
        uint8_t report[HID_MAX_DESCRIPTOR_SIZE * 4];
        const ssize_t count = ::read(fd_, report, sizeof report);
        if (count < 0) {
            // The node is opened non-blocking, so an empty one gives EAGAIN and the caller polls
            // again.
            if (errno == EAGAIN || errno == EINTR)
                return 0;
            return *error = errorFromErrno(errno), -1;
        }
        if (count == 0)
            return 0;
        std::fill(buffer, buffer + length, 0);
        if (reports_.usesReportIds) {
            // Dropping the report loses nothing for others: hidraw queues a copy for every open
            // descriptor of the node.
            if (!reports_.hasId(ReportKind::Input, report[0]))
                return 0;
            std::memcpy(buffer, report, std::min(size_t(count), length));
        } else {
            // Without report ids Windows still puts a 0 byte in front.
            std::memcpy(buffer + 1, report, std::min(size_t(count), length - 1));
        }
        // Always the full length, whatever arrived. Without report ids, a 4-byte report and length
        // 5 give a 0 followed by the 4 bytes.
        return int(length);
    }

    // The error of a failed ioctl or write. A device that goes away during a
    // transfer fails it with EIO a moment before its node reports ENODEV, so a
    // failed transfer looks at the node for up to 50 ms (Windows reports such
    // a transfer as "device not connected").
    uint32_t failure() const
    {
        // Saved first, because the ioctl in the loop overwrites errno. If the node never reports
        // ENODEV, this first error is the one returned.
        const int error = errno;
        if (error != EIO && error != EPIPE && error != EPROTO)
            return errorFromErrno(error);
        for (int i = 0; i < 10; ++i) {
            hidraw_devinfo info{};
            if (ioctl(fd_, HIDIOCGRAWINFO, &info) < 0 && errno == ENODEV)
                return kErrorDeviceNotConnected;
            usleep(5000);
        }
        return errorFromErrno(error);
    }

    const int fd_;
    const int wakeFd_;
    const CollectionReports reports_;
    std::atomic<unsigned> wakes_{0};
};

}  // namespace

HidrawBackend::HidrawBackend(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot))
{
}

std::vector<Collection> HidrawBackend::enumerate()
{
    std::vector<Collection> list;
    const std::string classDir = sysfsRoot_ + "/class/hidraw";
    DIR* dir = opendir(classDir.c_str());
    if (!dir)
        return list;
    std::vector<std::string> nodes;
    while (const dirent* entry = readdir(dir))
        if (std::strncmp(entry->d_name, "hidraw", 6) == 0)
            nodes.push_back(entry->d_name);
    closedir(dir);
    // readdir gives no fixed order. Sorting as text makes it repeatable, though hidraw10 comes
    // before hidraw2.
    std::sort(nodes.begin(), nodes.end());

    for (const std::string& node : nodes) {
        const std::string device = resolved(classDir + "/" + node + "/device");
        // A node that vanished since the directory was read is left out, as is one without a
        // readable HID_ID.
        if (device.empty())
            continue;
        const std::string uevent = readText(device + "/uevent");
        uint16_t vendorId = 0, productId = 0;
        if (!parseHidId(ueventValue(uevent, "HID_ID"), &vendorId, &productId))
            continue;
        const std::string bytes = readText(device + "/report_descriptor");
        const ReportDescriptor descriptor =
            parseReportDescriptor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        const std::string parent = dirName(device);
        for (Collection& collection :
             interfaceCollections(descriptor, vendorId, productId, usbInterfaceNumber(parent), instanceOf(uevent, parent))) {
            collection.location = devRoot_ + "/" + node;
            list.push_back(std::move(collection));
        }
    }
    return list;
}

std::unique_ptr<OpenCollection> HidrawBackend::open(const Collection& collection, bool, uint32_t* error)
{
    // Windows opens a handle with access 0 where the node cannot be read or
    // written; hidraw needs the node open for its ioctls in any case.
    const int fd = ::open(collection.location.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = errorFromErrno(errno);
        return nullptr;
    }
    hidraw_devinfo info{};
    // The driver's id fields are signed 16-bit: without the casts, an id of 0x8000 or more would
    // be negative and never match.
    if (ioctl(fd, HIDIOCGRAWINFO, &info) < 0 || uint16_t(info.vendor) != collection.info.vendorId ||
        uint16_t(info.product) != collection.info.productId) {
        *error = kErrorDeviceNotConnected;  // the node went to another device
        ::close(fd);
        return nullptr;
    }
    // Non-blocking, so draining it cannot stall a reader.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // No handle owns fd yet, so it is closed here, after errno has been read, since close may
    // change it.
    if (wakeFd < 0) {
        *error = errorFromErrno(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawCollection>(fd, wakeFd, collection);
}

}  // namespace rvl::hid

// The front of the HID port layer: handles, the Windows checks of access,
// buffer lengths and report ids, the per-thread error, and the backend the
// environment selects.
#include "platform/hid/hid_backend.h"
#include "platform/hid/hidraw_backend.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace rvl::hid {

struct Device {
    Collection collection;
    std::unique_ptr<OpenCollection> open;
    bool readAccess = false;
    bool writeAccess = false;
    int callsInFlight = 0;  // guarded by liveMutex
};

namespace {

thread_local uint32_t threadError = kErrorSuccess;

bool fail(uint32_t error)
{
    threadError = error;
    return false;
}

// The backend with no devices, for a scenario whose simulator cannot be loaded.
class EmptyBackend : public Backend {
public:
    std::vector<Collection> enumerate() override { return {}; }
    std::unique_ptr<OpenCollection> open(const Collection&, bool, uint32_t* error) override
    {
        *error = kErrorFileNotFound;
        return nullptr;
    }
};

constexpr const char* kSimulatorLibrary = "libhidport_sim.so";
constexpr const char* kSimulatorEntry = "rvl_hidport_simulator";

// The simulator lives in a library of its own beside this one, so that the
// layer itself needs nothing but the C++ runtime.
Backend* loadSimulator()
{
    Dl_info self{};
    std::string path = kSimulatorLibrary;
    if (dladdr(reinterpret_cast<void*>(&loadSimulator), &self) && self.dli_fname) {
        const std::string name = self.dli_fname;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            path = name.substr(0, slash + 1) + kSimulatorLibrary;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<Backend* (*)()>(dlsym(library, kSimulatorEntry)) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Ravelin: HID simulator %s cannot be loaded (%s); no simulated HID devices.\n",
                     path.c_str(), dlerror());
        static EmptyBackend empty;
        return &empty;
    }
    return entry();
}

Backend* selectedBackend()
{
    static Backend* selected = [] {
        const char* scenario = std::getenv("RAVELIN_DEVICES");
        if (scenario && *scenario)
            return loadSimulator();
        static HidrawBackend hidraw;
        return static_cast<Backend*>(&hidraw);
    }();
    return selected;
}

std::atomic<Backend*> installed{nullptr};

Backend* backend()
{
    Backend* current = installed.load();
    return current ? current : selectedBackend();
}

// Open handles. A call holds its handle through callsInFlight, so that close()
// can wait for it; liveMutex guards the set and every callsInFlight.
std::mutex liveMutex;
std::condition_variable callsDone;
std::unordered_set<Device*> liveDevices;

class Call {
public:
    explicit Call(Device* device)
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        if (device && liveDevices.count(device)) {
            device_ = device;
            ++device_->callsInFlight;
        }
    }
    ~Call()
    {
        if (!device_)
            return;
        std::lock_guard<std::mutex> lock(liveMutex);
        if (--device_->callsInFlight == 0)
            callsDone.notify_all();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    Device* device() const { return device_; }

private:
    Device* device_ = nullptr;
};

// What HidD_SetFeature / HidD_GetFeature / ReadFile / WriteFile check before
// a report reaches the device: a buffer of at least the collection's length
// of that kind, and a report id the collection owns.
bool checkReport(const Device& device, ReportKind kind, const uint8_t* report, size_t length, bool idInBuffer)
{
    const uint16_t needed = device.collection.reports.length(kind);
    if (!report || needed == 0 || length < needed)
        return fail(kErrorInvalidParameter);
    if (idInBuffer && !device.collection.reports.hasId(kind, report[0]))
        return fail(kErrorInvalidParameter);
    return true;
}

bool result(uint32_t error) { return error == kErrorSuccess ? true : fail(error); }

constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kFileReadData = 0x1u;
constexpr uint32_t kFileWriteData = 0x2u;

}  // namespace

void installBackend(Backend* backend) { installed.store(backend); }

std::vector<InterfaceInfo> enumerate()
{
    std::vector<InterfaceInfo> list;
    for (Collection& collection : backend()->enumerate())
        list.push_back(std::move(collection.info));
    return list;
}

Device* open(const std::string& path, uint32_t desiredAccess)
{
    Backend* current = backend();
    for (Collection& collection : current->enumerate()) {
        if (collection.info.path != path)
            continue;
        auto device = std::make_unique<Device>();
        device->readAccess = desiredAccess & (kGenericRead | kGenericAll | kFileReadData);
        device->writeAccess = desiredAccess & (kGenericWrite | kGenericAll | kFileWriteData);
        uint32_t error = kErrorGenFailure;
        device->open = current->open(collection, device->readAccess, &error);
        if (!device->open) {
            fail(error);
            return nullptr;
        }
        device->collection = std::move(collection);
        std::lock_guard<std::mutex> lock(liveMutex);
        liveDevices.insert(device.get());
        return device.release();
    }
    fail(kErrorFileNotFound);
    return nullptr;
}

void close(Device* device)
{
    std::unique_lock<std::mutex> lock(liveMutex);
    if (!device || !liveDevices.erase(device))
        return;
    // No new call can take the handle now; the ones inside are ended. A read
    // may enter the backend just after a wake, so wake until none is left.
    while (device->callsInFlight > 0) {
        lock.unlock();
        device->open->wake();
        lock.lock();
        callsDone.wait_for(lock, std::chrono::milliseconds(5), [device] { return device->callsInFlight == 0; });
    }
    lock.unlock();
    delete device;
}

bool capabilities(Device* device, InterfaceInfo* info)
{
    Call call(device);
    if (!call.device())
        return fail(kErrorInvalidHandle);
    if (!info)
        return fail(kErrorInvalidParameter);
    *info = call.device()->collection.info;
    return true;
}

namespace {

// One report to or from the device: the handle, the access and the report
// checked first. A longer buffer is accepted; the device gets the report's
// length.
template <typename Buffer, typename Move>
bool transfer(Device* device, ReportKind kind, bool needsWrite, Buffer* report, size_t length, Move move)
{
    Call call(device);
    if (!call.device())
        return fail(kErrorInvalidHandle);
    Device& d = *call.device();
    if (needsWrite && !d.writeAccess)
        return fail(kErrorAccessDenied);
    if (!checkReport(d, kind, report, length, true))
        return false;
    return result(move(*d.open, report, d.collection.reports.length(kind)));
}

}  // namespace

bool setFeature(Device* device, const uint8_t* report, size_t length)
{
    return transfer(device, ReportKind::Feature, false, report, length,
                    [](OpenCollection& open, const uint8_t* r, size_t n) { return open.setFeature(r, n); });
}

bool getFeature(Device* device, uint8_t* report, size_t length)
{
    return getFeatureAnswer(device, report, length, nullptr);
}

bool getFeatureAnswer(Device* device, uint8_t* report, size_t length, size_t* answered)
{
    size_t count = 0;
    const bool done = transfer(device, ReportKind::Feature, false, report, length,
                               [&count](OpenCollection& open, uint8_t* r, size_t n) {
                                   return open.getFeatureAnswer(r, n, &count);
                               });
    if (done && answered)
        *answered = count;
    return done;
}

bool writeOutput(Device* device, const uint8_t* report, size_t length)
{
    return transfer(device, ReportKind::Output, true, report, length,
                    [](OpenCollection& open, const uint8_t* r, size_t n) { return open.writeOutput(r, n); });
}

int readInput(Device* device, uint8_t* buffer, size_t length, int timeoutMs)
{
    Call call(device);
    if (!call.device())
        return fail(kErrorInvalidHandle), -1;
    Device& d = *call.device();
    if (!d.readAccess)
        return fail(kErrorAccessDenied), -1;
    if (!checkReport(d, ReportKind::Input, buffer, length, false))
        return -1;
    uint32_t error = kErrorSuccess;
    const int count = d.open->readInput(buffer, d.collection.reports.inputLength, timeoutMs, &error);
    if (count <= 0)
        fail(error);
    return count;
}

void wake(Device* device)
{
    Call call(device);
    if (call.device())
        call.device()->open->wake();
}

uint32_t lastError() { return threadError; }
void setLastError(uint32_t error) { threadError = error; }

}  // namespace rvl::hid

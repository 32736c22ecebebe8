// The simulated HID backend and its controls (see hid_simulator.h).
#include "platform/hid/hid_simulator.h"

#include "platform/hid/device_models.h"
#include "platform/hid/hid_backend.h"
#include "platform/scenario.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace rvl::hid::sim {

namespace {

using models::Model;
using models::ModelDevice;

// Unplugging only clears the plugged flag, so the model's memory and answers survive until the
// device is plugged in again. Only a new load builds them afresh.
struct SimDevice {
    ModelDevice model;
    std::vector<Collection> collections;
    bool plugged = true;
    unsigned plugCount = 0;  // handles of an earlier plug-in are dead
};

// One planned failure. A positive remaining counts down on each matching call that gets as far as
// this fault, and the call that brings it to 0 fails. A negative device matches any device.
struct Fault {
    Call call;
    int remaining;  // 0: every call
    int device;
    uint32_t error;
    bool unplug;
};

class SimCollection;

// One mutex guards the whole simulator; readers wait on its condition.
struct State {
    std::mutex mutex;
    std::condition_variable inputArrived;
    unsigned epoch = 0;  // handles of an earlier load are dead
    std::vector<SimDevice> devices;
    std::vector<Record> records;
    std::vector<Fault> faults;
    // Borrowed pointers: the callers of open() own the handles. A handle is added when opened and
    // removed by its own destructor, both under the lock, so injectInput() and readers() never
    // meet a destroyed one.
    std::set<SimCollection*> open;
};

State& state()
{
    static State* s = new State;  // outlives handles closed during exit
    return *s;
}

bool matches(const Fault& fault, Call call, int device)
{
    return (fault.call == Call::Any || fault.call == call) && (fault.device < 0 || fault.device == device);
}

// The fault that this call meets, if any (the state lock is held).
const Fault* takeFault(State& s, Call call, int device, Fault* taken)
{
    // Faults are tried in the order they were added, and the first that fires ends the walk, so
    // later ones do not count that call. With SetFeature faults of 2 and 1 pending, the first call
    // lowers the 2 to 1 and fires the second fault; the next call fires the first.
    for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
        if (!matches(*it, call, device))
            continue;
        // A standing fault stays in the list and hides every later fault that matches the same
        // call.
        if (it->remaining == 0) {
            *taken = *it;
            return taken;
        }
        // The fault is copied out before the erase, which invalidates the iterator; returning at
        // once keeps the loop from using it again.
        if (--it->remaining == 0) {
            *taken = *it;
            s.faults.erase(it);
            return taken;
        }
    }
    return nullptr;
}

const char* callName(Call call)
{
    switch (call) {
    case Call::SetFeature: return "setFeature";
    case Call::GetFeature: return "getFeature";
    case Call::WriteOutput: return "writeOutput";
    case Call::ReadInput: return "readInput";
    case Call::Open: return "open";
    case Call::Any: break;
    }
    return "any";
}

// One record as a line of the journal that RAVELIN_HID_JOURNAL names, for
// readers outside the process (the state lock is held, so lines never mix).
void journal(const Record& record)
{
    // The variable is looked up for each record, so a change of it takes effect with the next one.
    // Unset or empty turns the journal off.
    const char* name = std::getenv(kJournalVariableName);
    if (!name || !*name)
        return;
    std::string line = "{\"path\":\"";
    for (char c : record.path) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += c;
    }
    line += "\",\"call\":\"";
    line += callName(record.call);
    line += "\",\"data\":\"";
    static const char digits[] = "0123456789abcdef";
    for (uint8_t byte : record.bytes) {
        // High half first, always two digits: 0x5A becomes "5a" and 0x07 becomes "07".
        line += digits[byte >> 4];
        line += digits[byte & 15];
    }
    line += "\",\"error\":" + std::to_string(record.error) + "}\n";
    // Opened and closed for each record, so a reader outside sees the line as soon as the call is
    // over. If the file cannot be opened, the record is kept in memory only.
    if (std::FILE* file = std::fopen(name, "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
}

// Needs the state lock and a valid index. A second unplug does nothing. The notification makes
// blocked readers look at alive() again and return; without it a read with no timeout would sleep
// on.
void unplugLocked(State& s, int index)
{
    SimDevice& device = s.devices[size_t(index)];
    if (!device.plugged)
        return;
    device.plugged = false;
    s.inputArrived.notify_all();
}

// A handle names its device by index, load epoch and plug count rather than by pointer, because a
// new load replaces the whole device vector. Each transfer takes the state lock, asks enter()
// whether it reaches the device, and leaves a record. Handles have queues of their own, so two
// readers of one collection both get every report.
class SimCollection : public OpenCollection {
public:
    SimCollection(unsigned epoch, int device, unsigned plugCount, const Collection& collection, bool reader)
        : epoch_(epoch), device_(device), plugCount_(plugCount), collection_(collection), reader_(reader)
    {
    }
    ~SimCollection() override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.open.erase(this);
    }

    uint32_t setFeature(const uint8_t* report, size_t length) override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const uint32_t error = enter(s, Call::SetFeature);
        // Recorded whether or not it failed, but only a successful report goes on to the model, so
        // a fault leaves the device's memory and answers as they were.
        record(s, Call::SetFeature, Bytes(report, report + length), error);
        if (error == kErrorSuccess)
            s.devices[size_t(device_)].model.take(report, length);
        return error;
    }

    uint32_t getFeatureAnswer(uint8_t* report, size_t length, size_t* answered) override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const uint32_t error = enter(s, Call::GetFeature);
        if (error != kErrorSuccess) {
            // A failed read records just the report id, the one byte of the buffer that the caller
            // must have set. The buffer and *answered are left untouched.
            record(s, Call::GetFeature, Bytes(report, report + 1), error);
            return error;
        }
        // Byte 0 of the caller's buffer selects the report to read. The whole answer is then
        // copied over that buffer, so it must not be longer than length.
        const Bytes answer = s.devices[size_t(device_)].model.answer(report[0], length, answered);
        std::copy(answer.begin(), answer.end(), report);
        record(s, Call::GetFeature, answer, error);
        return error;
    }

    uint32_t writeOutput(const uint8_t* report, size_t length) override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        const uint32_t error = enter(s, Call::WriteOutput);
        record(s, Call::WriteOutput, Bytes(report, report + length), error);
        return error;
    }

    int readInput(uint8_t* buffer, size_t length, int timeoutMs, uint32_t* error) override
    {
        State& s = state();
        std::unique_lock<std::mutex> lock(s.mutex);
        // Taken under the lock: a wake() from before this read is not remembered, and only one
        // that comes while the read is waiting ends it.
        const unsigned wakes = wakes_;
        *error = enter(s, Call::ReadInput);
        const auto ready = [&] { return !queue_.empty() || wakes_ != wakes || !alive(s); };
        // All handles share one condition variable, so a waiter also wakes for other devices'
        // events and must test ready() again. A negative timeout waits without limit, and a
        // timeout of 0 gives up at once when nothing is queued.
        while (*error == kErrorSuccess && !ready()) {
            if (timeoutMs < 0) {
                s.inputArrived.wait(lock);
            } else if (!s.inputArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
                *error = kErrorTimeout;
            }
        }
        // A timeout is no transfer: it returns 0 without a record, also when failCall() supplied
        // that error.
        if (*error == kErrorTimeout)
            return 0;
        // The queue is looked at before the state of the device, so a waiting read still gets a
        // report that arrived just before an unplug. A read begun after the unplug fails in
        // enter() and does not reach the queue.
        if (*error == kErrorSuccess && !queue_.empty()) {
            Bytes report = std::move(queue_.front());
            queue_.pop_front();
            // The caller always gets length bytes: with length 8, a 3-byte report gains five zeros
            // and a 10-byte one loses its last two bytes. The record shows the report after this
            // change.
            report.resize(length, 0);
            std::copy(report.begin(), report.end(), buffer);
            record(s, Call::ReadInput, report, kErrorSuccess);
            return int(length);
        }
        // No error and no report means that either wake() or the loss of the device ended the
        // wait. If both happened, the loss wins.
        if (*error == kErrorSuccess)
            *error = alive(s) ? kErrorOperationAborted : kErrorDeviceNotConnected;
        // An aborted read leaves no record and returns 0, like a timeout; the caller tells the two
        // apart by *error. Real failures are recorded and return -1.
        if (*error != kErrorOperationAborted)
            record(s, Call::ReadInput, {}, *error);
        return *error == kErrorOperationAborted ? 0 : -1;
    }

    void wake() override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        ++wakes_;
        s.inputArrived.notify_all();
    }

    // With the state lock held.
    bool deliver(int device, const Bytes& report)
    {
        // Reads report[0], so the report must not be empty; injectInput() checks that. Handles
        // opened without read access get nothing, since their queue would only grow.
        if (device != device_ || !reader_ || !collection_.reports.hasId(ReportKind::Input, report[0]))
            return false;
        queue_.push_back(report);
        return true;
    }
    bool isReaderOf(int device) const { return device == device_ && reader_; }

private:
    bool alive(const State& s) const
    {
        // The epoch must be compared first: after another load the index may lie beyond the end of
        // the new device vector, and the short circuit keeps it from being used.
        return epoch_ == s.epoch && s.devices[size_t(device_)].plugged &&
               s.devices[size_t(device_)].plugCount == plugCount_;
    }

    // Whether the call reaches the device: its handle alive and no fault.
    uint32_t enter(State& s, Call call)
    {
        // Calls on a dead handle stop here, before takeFault(), and so do not use up a pending
        // fault.
        if (!alive(s))
            return kErrorDeviceNotConnected;
        Fault fault{};
        if (!takeFault(s, call, device_, &fault))
            return kErrorSuccess;
        if (!fault.unplug)
            return fault.error;
        // The lock is already held, hence unplugLocked() and not unplug(), which would lock the
        // mutex a second time.
        unplugLocked(s, device_);
        return kErrorDeviceNotConnected;
    }

    void record(State& s, Call call, Bytes bytes, uint32_t error)
    {
        s.records.push_back({collection_.info.path, call, std::move(bytes), error});
        journal(s.records.back());
    }

    const unsigned epoch_;
    const int device_;
    const unsigned plugCount_;
    const Collection collection_;
    const bool reader_;
    // Guarded by the state lock.
    std::deque<Bytes> queue_;
    // A counter and not a flag, so nobody has to reset it: a read compares it with the value it
    // saw at its start.
    unsigned wakes_ = 0;
};

// Each interface of a composite device has an instance of its own.
std::string instanceFor(int index, int interfaceNumber)
{
    // The low byte holds the interface and the bits above it the device index, taken apart lowest
    // byte first. Device 1, interface 2 gives 0x102 and the bytes 02 01 00 00.
    const uint32_t key = uint32_t(index) << 8 | uint32_t(interfaceNumber & 0xFF);
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((key >> (8 * i)) & 0xFF);
    return instanceText(bytes);
}

Bytes bytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

// Builds a device in layers: a known model name supplies ids and interfaces, replacing any
// interfaces the scenario lists; ids given in the scenario then override the model's. Any other
// model name keeps the scenario's interfaces and the default ModelDevice.
SimDevice buildDevice(const ScenarioHidDevice& description, int index)
{
    SimDevice device;
    std::vector<ScenarioHidInterface> interfaces = description.interfaces;
    uint16_t vendorId = 0, productId = 0;
    const auto interfaceOf = [](int number, const std::vector<uint8_t>& descriptor) {
        return ScenarioHidInterface{number, QByteArray(reinterpret_cast<const char*>(descriptor.data()),
                                                       int(descriptor.size()))};
    };
    if (description.model == QLatin1String("wireless-mouse")) {
        device.model = ModelDevice(Model::Mouse);
        vendorId = models::kMouseVendorId;
        productId = models::kMouseProductId;
        interfaces = {interfaceOf(0, models::mouseBootDescriptor()), interfaceOf(1, models::mouseVendorDescriptor())};
    } else if (description.model == QLatin1String("rgb-keyboard")) {
        device.model = ModelDevice(Model::Keyboard);
        vendorId = models::kKeyboardVendorId;
        productId = models::kKeyboardProductId;
        interfaces = {interfaceOf(0, models::keyboardBootDescriptor()),
                      interfaceOf(1, models::keyboardVendorDescriptor())};
    }
    // Negative means not given: the model's id stands, or 0 without a model.
    if (description.vendorId >= 0)
        vendorId = uint16_t(description.vendorId);
    if (description.productId >= 0)
        productId = uint16_t(description.productId);
    for (const ScenarioHidInterface& interface : interfaces) {
        const auto* data = reinterpret_cast<const uint8_t*>(interface.descriptor.constData());
        const ReportDescriptor parsed = parseReportDescriptor(data, size_t(interface.descriptor.size()));
        // An instance given in the scenario is shared by all interfaces of the device; otherwise
        // each interface gets one from its own key.
        const std::string instance = description.instance.isEmpty() ? instanceFor(index, interface.number)
                                                                    : description.instance.toStdString();
        for (Collection& collection : interfaceCollections(parsed, vendorId, productId, interface.number, instance)) {
            // open() reads the index back from this text, so the prefix must stay four characters
            // long.
            collection.location = "sim:" + std::to_string(index);
            device.collections.push_back(std::move(collection));
        }
    }
    for (auto it = description.memory.begin(); it != description.memory.end(); ++it)
        device.model.memory[it.key()] = bytesOf(it.value());
    // Command keys are cut to one byte, and each answer is cut or zero-filled to five bytes, as
    // setAnswer() does.
    for (auto it = description.answers.begin(); it != description.answers.end(); ++it) {
        Bytes answer = bytesOf(it.value());
        answer.resize(5, 0);
        device.model.answers[it.key() & 0xFF] = answer;
    }
    return device;
}

class Simulator : public Backend {
public:
    std::vector<Collection> enumerate() override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        std::vector<Collection> list;
        for (const SimDevice& device : s.devices)
            if (device.plugged)
                list.insert(list.end(), device.collections.begin(), device.collections.end());
        return list;
    }

    std::unique_ptr<OpenCollection> open(const Collection& collection, bool readAccess, uint32_t* error) override
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Skips the "sim:" prefix, so "sim:2" gives 2. The collection must come from this
        // backend's enumerate(), as stoi throws on text without a number.
        const int index = std::stoi(collection.location.substr(4));
        // The index is checked against the present list, which a later load may have made shorter:
        // index 2 finds nothing among two devices.
        if (size_t(index) >= s.devices.size() || !s.devices[size_t(index)].plugged) {
            *error = kErrorFileNotFound;
            return nullptr;
        }
        Fault fault{};
        // A failed open reports its error through *error alone; opens add nothing to the records
        // or the journal.
        if (takeFault(s, Call::Open, index, &fault)) {
            *error = fault.unplug ? kErrorFileNotFound : fault.error;
            if (fault.unplug)
                unplugLocked(s, index);
            return nullptr;
        }
        // The handle keeps the current epoch and plug count, which tie it to this load and this
        // plug-in.
        auto handle = std::make_unique<SimCollection>(s.epoch, index, s.devices[size_t(index)].plugCount, collection,
                                                      readAccess);
        s.open.insert(handle.get());
        return handle;
    }
};

Simulator& simulator()
{
    // Never destroyed, so the pointer given to installBackend() stays valid while the process
    // exits.
    static Simulator* instance = new Simulator;
    return *instance;
}

void replaceDevices(const std::vector<ScenarioHidDevice>& descriptions)
{
    // The new devices are built before the lock is taken, so other threads are held up only for
    // the exchange itself.
    std::vector<SimDevice> devices;
    for (size_t i = 0; i < descriptions.size(); ++i)
        devices.push_back(buildDevice(descriptions[i], int(i)));
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Raising the epoch kills every open handle at once, and the notification below lets blocked
    // readers find out. The open set is left alone, because those handles still exist and remove
    // themselves when destroyed.
    ++s.epoch;
    s.devices = std::move(devices);
    s.records.clear();
    s.faults.clear();
    s.inputArrived.notify_all();
}

bool validDevice(const State& s, int device) { return device >= 0 && size_t(device) < s.devices.size(); }

}  // namespace

int load(const std::string& scenarioText, std::string* error)
{
    QString why;
    const auto descriptions = parseScenarioHid(QByteArray::fromStdString(scenarioText), &why);
    // A text that does not parse still takes effect: the old devices go, the list becomes empty
    // and the simulator is installed, so no device of an earlier load lingers.
    replaceDevices(why.isEmpty() ? descriptions : std::vector<ScenarioHidDevice>());
    installBackend(&simulator());
    if (!why.isEmpty()) {
        if (error)
            *error = why.toStdString();
        return -1;
    }
    return int(descriptions.size());
}

int reload()
{
    const auto descriptions = loadScenarioHid();
    replaceDevices(descriptions);
    installBackend(&simulator());
    return int(descriptions.size());
}

void uninstall() { installBackend(nullptr); }

std::vector<Record> records()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.records;
}

void clearRecords()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.records.clear();
}

void failCall(Call call, int nth, uint32_t error, int device)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A negative nth is raised to 0 and so means every call.
    s.faults.push_back({call, std::max(nth, 0), device, error, false});
}

void unplugDuring(Call call, int nth, int device)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.faults.push_back({call, std::max(nth, 0), device, kErrorDeviceNotConnected, true});
}

void clearFaults()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.faults.clear();
}

void unplug(int device)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (validDevice(s, device))
        unplugLocked(s, device);
}

void replug(int device)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A device that is still plugged in keeps its plug count, so its open handles stay alive.
    if (!validDevice(s, device) || s.devices[size_t(device)].plugged)
        return;
    SimDevice& d = s.devices[size_t(device)];
    d.plugged = true;
    // Without the new count, handles from before the unplug would come back to life.
    ++d.plugCount;
}

bool injectInput(int device, const Bytes& report)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!validDevice(s, device) || report.empty() || !s.devices[size_t(device)].plugged)
        return false;
    // Ownership is judged from the device's collections and not from open handles. With no reader
    // open the result is still true, but the report is dropped, not kept for a later reader.
    bool owned = false;
    for (const Collection& collection : s.devices[size_t(device)].collections)
        owned = owned || collection.reports.hasId(ReportKind::Input, report[0]);
    if (!owned)
        return false;
    for (SimCollection* handle : s.open)
        handle->deliver(device, report);
    s.inputArrived.notify_all();
    return true;
}

int readers(int device)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A handle counts until it is destroyed, even when its device has been unplugged.
    return int(std::count_if(s.open.begin(), s.open.end(),
                             [device](const SimCollection* handle) { return handle->isReaderOf(device); }));
}

Bytes memory(int device, int area)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!validDevice(s, device))
        return {};
    const auto& areas = s.devices[size_t(device)].model.memory;
    auto it = areas.find(area);
    // An area that was neither given nor stored comes back empty, not as zeros.
    return it == areas.end() ? Bytes() : it->second;
}

void setMemory(int device, int area, const Bytes& bytes)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (validDevice(s, device))
        s.devices[size_t(device)].model.memory[area] = bytes;
}

void setAnswer(int device, uint8_t command, const Bytes& fiveBytes)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!validDevice(s, device))
        return;
    Bytes answer = fiveBytes;
    answer.resize(5, 0);
    s.devices[size_t(device)].model.answers[command] = answer;
}

void answerNextRead(int device, uint8_t reportId, const Bytes& report)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (validDevice(s, device))
        s.devices[size_t(device)].model.nextRead[reportId].push_back(report);
}

}  // namespace rvl::hid::sim

// What libhidport.so looks up when RAVELIN_DEVICES names a scenario.
extern "C" __attribute__((visibility("default"))) rvl::hid::Backend* rvl_hidport_simulator()
{
    // Each call loads the scenario anew, which kills open handles and clears records and faults.
    // The caller gets a pointer to the shared instance and must not delete it.
    rvl::hid::sim::replaceDevices(rvl::loadScenarioHid());
    return &rvl::hid::sim::simulator();
}

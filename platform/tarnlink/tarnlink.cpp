// The simulated device access library (see tarnlink_sim.h for what its devices
// do). Everything but the entries and the rvlsim_ controls is hidden.
#include "platform/tarnlink/tarnlink.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include "platform/hid/hid_port.h"
#include "platform/scenario.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define RVLSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Bytes = std::vector<unsigned char>;

// The image area that dcWriteRom programs: the data part of a firmware image.
constexpr int kRomSize = 66936;
constexpr int kPropertyValueOffset = 8;
// The start record with this index ends the transfer that is open.
constexpr int kEndRecordIndex = 2;
// Transfers kept per device; a long run keeps only the newest.
constexpr size_t kTransferLimit = 32;

// One block transfer as the device took it: its start record and the data
// blocks written while it was open, one after the other.
struct Transfer {
    int index = 0;
    int firstByte = 0;
    int length = 0;
    Bytes image;
    bool ended = false;
};

struct SimDevice {
    rvl::ScenarioDevice description;
    QString bootPath;
    bool inBootLoader = false;
    bool erased = false;
    std::map<int, Bytes> stored;  // written property and block values by index
    Bytes rom;
    std::deque<Transfer> transfers;  // oldest first; only the newest may be open
    int romWritten = 0;  // end of the furthest chunk written since the last erase
};

struct FailRule {
    std::string entry;
    int remaining;  // calls until the failing one; 0 = every call
};

// One mutex guards all of the state below; the overlap counters are atomics
// outside it, since they must see callers that arrive together.
std::mutex stateMutex;
bool loaded = false;
std::vector<SimDevice> devices;
std::vector<FailRule> failRules;
// The log serves tests; a long run keeps only the newest lines. Once full,
// it is a ring whose oldest line takes the newest in place, so that a call
// frees no line written long before.
std::vector<std::string> callLog;
size_t callLogOldest = 0;  // where the ring begins once it is full
constexpr size_t kCallLogLimit = 10000;

void clearCallLogLocked()
{
    callLog.clear();
    callLogOldest = 0;
}

const std::string& callLogLineLocked(size_t i) { return callLog[(callLogOldest + i) % callLog.size()]; }
bool scribble = false;

std::atomic<int> activeCalls{0};
std::atomic<int> overlapCount{0};
std::atomic<int> probeSpins{0};

void loadLocked()
{
    devices.clear();
    int n = 0;
    for (const rvl::ScenarioDevice& description : rvl::loadScenario()) {
        SimDevice device;
        device.description = description;
        device.bootPath =
            QStringLiteral("\\\\?\\hid#vid_258a&pid_ff12#boot&%1#{4d1e55b2-f16f-11cf-88cb-001111000030}").arg(n);
        devices.push_back(device);
        ++n;
    }
    loaded = true;
}

void ensureLoadedLocked()
{
    if (!loaded)
        loadLocked();
}

QString fromPath(const char16_t* path)
{
    if (!path)
        return QString();
    return QString::fromUtf16(path);
}

SimDevice* findDevice(QStringView path)
{
    for (SimDevice& device : devices)
        if (!device.inBootLoader && !path.isEmpty() &&
            (QStringView(device.description.path) == path ||
             device.description.path.compare(path, Qt::CaseInsensitive) == 0))
            return &device;
    return nullptr;
}

SimDevice* findBootLoader(const QString& path)
{
    for (SimDevice& device : devices)
        if (device.inBootLoader && device.bootPath.compare(path, Qt::CaseInsensitive) == 0)
            return &device;
    return nullptr;
}

void appendHex(std::string& out, const unsigned char* bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    const size_t at = out.size();
    out.resize(at + 2 * size_t(count));
    char* hex = &out[at];
    for (int i = 0; i < count; ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
}

// The UTF-8 text as a JSON string; the runs between the characters that
// need an escape go in whole.
void appendJsonUtf8(std::string& out, const char* run, const char* const end)
{
    out += '"';
    for (const char* c = run; c != end; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        out.append(run, size_t(c - run));
        if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += '\\';
            out += *c;
        }
        run = c + 1;
    }
    out.append(run, size_t(end - run));
    out += '"';
}

void appendJsonText(std::string& out, QStringView text)
{
    // Paths and ids are ASCII: narrowed in place, without a UTF-8 copy.
    char ascii[256];
    const qsizetype n = text.size();
    bool isAscii = n <= qsizetype(sizeof ascii);
    for (qsizetype i = 0; isAscii && i < n; ++i) {
        const char16_t u = text[i].unicode();
        isAscii = u < 0x80;
        ascii[i] = char(u);
    }
    if (isAscii) {
        appendJsonUtf8(out, ascii, ascii + n);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    appendJsonUtf8(out, utf8.constData(), utf8.constData() + utf8.size());
}

// The buffer of the line recorded last, handed to the next line so that
// building one allocates nothing; guarded by stateMutex like the log (every
// line is built and recorded inside a call).
std::string spareLine;

// One call's journal line, built field by field in the documented order.
class Line {
public:
    explicit Line(const char* entry)
    {
        // Room for a path, a few numbers and a short data field: most lines
        // are built without growing.
        text_.swap(spareLine);
        text_.clear();
        text_.reserve(256);
        text_ = "{\"entry\":\"";
        text_ += entry;
        text_ += '"';
    }
    Line& text(const char* name, QStringView value)
    {
        key(name);
        appendJsonText(text_, value);
        return *this;
    }
    Line& number(const char* name, long long value)
    {
        key(name);
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, end.ptr);
        return *this;
    }
    Line& data(const unsigned char* bytes, int count)
    {
        key("data");
        text_ += '"';
        if (bytes)
            appendHex(text_, bytes, std::max(0, count));
        text_ += '"';
        return *this;
    }
    Line& image(const Bytes& bytes)
    {
        key("image");
        text_ += '"';
        appendHex(text_, bytes.data(), int(bytes.size()));
        text_ += '"';
        return *this;
    }
    // The finished line; the Line is spent.
    std::string take()
    {
        text_ += '}';
        return std::move(text_);
    }

private:
    void key(const char* name)
    {
        text_ += ",\"";
        text_ += name;
        text_ += "\":";
    }
    std::string text_;
};

void recordLocked(Line& line)
{
    std::string text = line.take();
    const char* journal = std::getenv("RAVELIN_TARNLINK_JOURNAL");
    if (journal && *journal) {
        if (std::FILE* file = std::fopen(journal, "a")) {
            std::fprintf(file, "%s\n", text.c_str());
            std::fclose(file);
        }
    }
    if (callLog.size() < kCallLogLimit) {
        callLog.push_back(std::move(text));
    } else {
        callLog[callLogOldest].assign(text);
        callLogOldest = (callLogOldest + 1) % kCallLogLimit;
        spareLine.swap(text);
    }
}

// Calls until every device is gone (rvlsim_unplug); 0: they stay.
int unplugCountdown = 0;
bool unplugged = false;

// Consumes the failure rules for one call of entry; true when it must fail.
bool failsLocked(const char* entry)
{
    if (unplugCountdown > 0 && --unplugCountdown == 0)
        unplugged = true;
    if (unplugged)
        return true;
    for (auto it = failRules.begin(); it != failRules.end(); ++it) {
        if (it->entry != entry)
            continue;
        if (it->remaining == 0)
            return true;
        if (--it->remaining == 0) {
            failRules.erase(it);
            return true;
        }
    }
    return false;
}

// Marks one call as running for the overlap probe.
class CallScope {
public:
    CallScope()
    {
        if (activeCalls.fetch_add(1) > 0)
            overlapCount.fetch_add(1);
        const int spins = probeSpins.load();
        for (int i = 0; i < spins && activeCalls.load() < 2; ++i)
            std::this_thread::yield();
    }
    ~CallScope() { activeCalls.fetch_sub(1); }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

// Everything one entry call holds: the probe, the state lock, the loaded scenario.
struct Call {
    CallScope scope;
    std::lock_guard<std::mutex> lock{stateMutex};
    Call() { ensureLoadedLocked(); }
};

int clampedLength(int length) { return std::min(std::max(length, 0), rvl::kTarnlinkBufferSize); }

// What a write entry does besides keeping the bytes it was handed.
enum class BlockRole { none, record, data };

Transfer* openTransfer(SimDevice& device)
{
    if (device.transfers.empty() || device.transfers.back().ended)
        return nullptr;
    return &device.transfers.back();
}

// A start record opens a transfer (one that carries a length: the others are
// commands), the end record closes the open one; data blocks join it.
// Returns the transfer that the call ended, if any.
const Transfer* followTransfer(SimDevice& device, BlockRole role, const unsigned char* buffer, int index, int count)
{
    if (role == BlockRole::data) {
        if (Transfer* open = openTransfer(device))
            open->image.insert(open->image.end(), buffer, buffer + count);
        return nullptr;
    }
    if (index == kEndRecordIndex) {
        Transfer* open = openTransfer(device);
        if (open)
            open->ended = true;
        return open;
    }
    if (count > 0) {
        Transfer started;
        started.index = index;
        started.firstByte = buffer[0];
        started.length = count;
        device.transfers.push_back(std::move(started));
        if (device.transfers.size() > kTransferLimit)
            device.transfers.pop_front();
    }
    return nullptr;
}

int writeBuffer(const char* entry, const char16_t* rawPath, unsigned char* buffer, int index, int length, bool store,
                BlockRole role = BlockRole::none)
{
    Call call;
    // A view of the caller's path: a write makes no copy of it.
    const QStringView path = rawPath ? QStringView(rawPath) : QStringView();
    const int count = clampedLength(length);
    Line line(entry);
    line.text("path", path).number("index", index).number("length", length).data(buffer, count);
    // A record of no length (an end or final record) still carries its byte 0.
    if (role == BlockRole::record && count == 0 && buffer)
        line.number("firstByte", buffer[0]);
    SimDevice* device = failsLocked(entry) || !buffer ? nullptr : findDevice(path);
    const Transfer* ended = device && role != BlockRole::none ? followTransfer(*device, role, buffer, index, count)
                                                              : nullptr;
    if (ended) {
        line.number("startIndex", ended->index).number("startByte", ended->firstByte);
        line.image(ended->image);
    }
    recordLocked(line);
    if (!device)
        return 0;
    if (store)
        device->stored[index].assign(buffer, buffer + count);
    if (scribble)
        std::memset(buffer, 0xEE, rvl::kTarnlinkBufferSize);
    return 1;
}

int readBuffer(const char* entry, const char16_t* rawPath, unsigned char* buffer, int index, int length,
               int valueOffset)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line(entry).text("path", path).number("index", index).number("length", length));
    if (failsLocked(entry) || !buffer)
        return 0;
    SimDevice* device = findDevice(path);
    if (!device)
        return 0;
    Bytes value;
    auto stored = device->stored.find(index);
    if (stored != device->stored.end()) {
        value = stored->second;
    } else {
        const QByteArray preset = device->description.properties.value(index);
        value.assign(preset.begin(), preset.end());
    }
    const int count =
        std::min({int(value.size()), std::max(length, 0), rvl::kTarnlinkBufferSize - valueOffset});
    std::copy(value.begin(), value.begin() + count, buffer + valueOffset);
    return 1;
}

void putLe16(unsigned char* at, unsigned value)
{
    at[0] = value & 0xFF;
    at[1] = (value >> 8) & 0xFF;
}

void putText(unsigned char* at, int size, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    std::memcpy(at, bytes.constData(), std::min(int(bytes.size()), size));
}

[[maybe_unused]] void fillEntry(unsigned char* entry, const SimDevice& device)
{
    const rvl::ScenarioDevice& d = device.description;
    std::memset(entry, 0, rvl::kDeviceTableEntrySize);
    putText(entry + rvl::kEntryBluetoothOffset, rvl::kEntryBluetoothSize, d.bluetooth);
    putText(entry + rvl::kEntryFirmwareOffset, rvl::kEntryFirmwareTextSize, d.firmware);
    putText(entry + rvl::kEntrySerialOffset, rvl::kEntrySerialSize, d.serial);
    entry[rvl::kEntryBatteryOffset] = static_cast<unsigned char>(d.battery);
    entry[rvl::kEntryStatusOffset] = static_cast<unsigned char>(d.status);
    const QString path = device.inBootLoader ? device.bootPath : d.path;
    const int units = std::min(int(path.size()), rvl::kEntryPathSize / 2 - 1);
    for (int i = 0; i < units; ++i)
        putLe16(entry + rvl::kEntryPathOffset + 2 * i, path.at(i).unicode());
}

// The HID interfaces the machine has, as the HID port layer lists them: the
// scenario's "hid" devices when there is a scenario, else the hidraw nodes.
// The program's own keyboard and mouse libraries drive some of them; the
// device scan meets them here, as it meets every interface the library lists.
[[maybe_unused]] std::vector<QString> hidInterfacePaths()
{
    std::vector<QString> paths;
    for (const rvl::hid::InterfaceInfo& info : rvl::hid::enumerate())
        paths.push_back(QString::fromStdString(info.path));
    return paths;
}

// The entries the program resolves but never calls answer 0.
int unusedEntry(const char* entry, const char16_t* rawPath)
{
    Call call;
    Line line(entry);
    if (rawPath)
        line.text("path", fromPath(rawPath));
    recordLocked(line);
    return 0;
}

}  // namespace

// ---- the 23 entries --------------------------------------------------------

#ifndef RVLSIM_OMIT_dcNotifyRGBDevice
RVLSIM_EXPORT int TARNLINK_CALL dcNotifyRGBDevice(const char16_t* path, unsigned char*, int)
{
    return unusedEntry("dcNotifyRGBDevice", path);
}
#endif

#ifndef RVLSIM_OMIT_Open_vidpid
RVLSIM_EXPORT int TARNLINK_CALL Open_vidpid(int, int) { return unusedEntry("Open_vidpid", nullptr); }
#endif

#ifndef RVLSIM_OMIT_ColseHandler
RVLSIM_EXPORT int TARNLINK_CALL ColseHandler(void) { return unusedEntry("ColseHandler", nullptr); }
#endif

#ifndef RVLSIM_OMIT_DeviceData
RVLSIM_EXPORT int TARNLINK_CALL DeviceData(const char16_t* path, unsigned char*, int)
{
    return unusedEntry("DeviceData", path);
}
#endif

#ifndef RVLSIM_OMIT_dcReadAddress
RVLSIM_EXPORT int TARNLINK_CALL dcReadAddress(const char16_t* path, unsigned char*, int, int)
{
    return unusedEntry("dcReadAddress", path);
}
#endif

#ifndef RVLSIM_OMIT_dcWriteAddress
RVLSIM_EXPORT int TARNLINK_CALL dcWriteAddress(const char16_t* path, unsigned char*, int, int)
{
    return unusedEntry("dcWriteAddress", path);
}
#endif

#ifndef RVLSIM_OMIT_dcWriteDeviceProperty
RVLSIM_EXPORT int TARNLINK_CALL dcWriteDeviceProperty(const char16_t* path, unsigned char*, int, int)
{
    return unusedEntry("dcWriteDeviceProperty", path);
}
#endif

#ifndef RVLSIM_OMIT_BootLoader
RVLSIM_EXPORT int TARNLINK_CALL BootLoader(const char16_t* path) { return unusedEntry("BootLoader", path); }
#endif

#ifndef RVLSIM_OMIT_dcDevices
RVLSIM_EXPORT int TARNLINK_CALL dcDevices(unsigned char* table, unsigned char* filter)
{
    Call call;
    recordLocked(Line("dcDevices").data(filter, filter ? rvl::kUsageFilterSize : 0));
    if (failsLocked("dcDevices") || !table)
        return 0;
    // The scenario's devices as they are (their stored values and images are
    // not copied), then an entry of its path only for each interface none of
    // them names.
    std::vector<const SimDevice*> listed;
    for (const SimDevice& device : devices)
        listed.push_back(&device);
    std::deque<SimDevice> interfaces;  // stays where it is as it grows
    for (const QString& path : hidInterfacePaths()) {
        if (listed.size() >= size_t(rvl::kDeviceTableEntries))
            break;
        if (std::none_of(listed.begin(), listed.end(), [&](const SimDevice* d) {
                return d->description.path.compare(path, Qt::CaseInsensitive) == 0;
            })) {
            interfaces.emplace_back();
            interfaces.back().description.path = path;
            listed.push_back(&interfaces.back());
        }
    }
    const int count = std::min(int(listed.size()), rvl::kDeviceTableEntries);
    putLe16(table, count);
    for (int i = 0; i < count; ++i)
        fillEntry(table + rvl::kDeviceTableHeaderSize + i * rvl::kDeviceTableEntrySize, *listed[size_t(i)]);
    return count;
}
#endif

#ifndef RVLSIM_OMIT_dcDeviceExist
RVLSIM_EXPORT int TARNLINK_CALL dcDeviceExist(const char16_t* id, unsigned char* out)
{
    Call call;
    const QString wanted = fromPath(id);
    recordLocked(Line("dcDeviceExist").text("id", wanted));
    if (failsLocked("dcDeviceExist") || !out || wanted.isEmpty())
        return 0;
    for (const SimDevice& device : devices) {
        if (!device.inBootLoader || !device.bootPath.contains(wanted, Qt::CaseInsensitive))
            continue;
        const int units = std::min(int(device.bootPath.size()), rvl::kDeviceExistBufferSize / 2 - 1);
        for (int i = 0; i < units; ++i)
            putLe16(out + 2 * i, device.bootPath.at(i).unicode());
        putLe16(out + 2 * units, 0);
        return 1;
    }
    return 0;
}
#endif

#ifndef RVLSIM_OMIT_Reset
RVLSIM_EXPORT int TARNLINK_CALL Reset(const char16_t* rawPath, int mode, int argument)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("Reset").text("path", path).number("mode", mode).number("argument", argument));
    if (failsLocked("Reset"))
        return 0;
    SimDevice* device = findDevice(path);
    if (!device)
        return 0;
    if (mode == 1) {
        device->inBootLoader = true;
        device->erased = false;
    } else if (mode == 2) {
        device->stored.clear();  // back to the factory settings
    }
    return 1;
}
#endif

#ifndef RVLSIM_OMIT_dcNotifyDevice
RVLSIM_EXPORT int TARNLINK_CALL dcNotifyDevice(const char16_t* rawPath, unsigned char* data, int value)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("dcNotifyDevice").text("path", path).number("value", value).data(data, data ? 4 : 0));
    if (failsLocked("dcNotifyDevice"))
        return 0;
    return findDevice(path) ? 1 : 0;
}
#endif

#ifndef RVLSIM_OMIT_dcReadProperty
RVLSIM_EXPORT int TARNLINK_CALL dcReadProperty(const char16_t* path, unsigned char* buffer, int index, int length)
{
    return readBuffer("dcReadProperty", path, buffer, index, length, kPropertyValueOffset);
}
#endif

#ifndef RVLSIM_OMIT_dcReadHFDData
RVLSIM_EXPORT int TARNLINK_CALL dcReadHFDData(const char16_t* path, unsigned char* buffer, int index, int length)
{
    return readBuffer("dcReadHFDData", path, buffer, index, length, 0);
}
#endif

#ifndef RVLSIM_OMIT_dcWriteProperty
RVLSIM_EXPORT int TARNLINK_CALL dcWriteProperty(const char16_t* path, unsigned char* buffer, int index, int length)
{
    return writeBuffer("dcWriteProperty", path, buffer, index, length, true);
}
#endif

#ifndef RVLSIM_OMIT_dcWritePropertyForVDR
RVLSIM_EXPORT int TARNLINK_CALL dcWritePropertyForVDR(const char16_t* path, unsigned char* buffer,
                                                      int index, int length)
{
    return writeBuffer("dcWritePropertyForVDR", path, buffer, index, length, true);
}
#endif

#ifndef RVLSIM_OMIT_dcWriteStartTr
RVLSIM_EXPORT int TARNLINK_CALL dcWriteStartTr(const char16_t* path, unsigned char* buffer, int index, int length)
{
    return writeBuffer("dcWriteStartTr", path, buffer, index, length, false, BlockRole::record);
}
#endif

#ifndef RVLSIM_OMIT_dcWriteHFDData
RVLSIM_EXPORT int TARNLINK_CALL dcWriteHFDData(const char16_t* path, unsigned char* buffer, int index, int length)
{
    return writeBuffer("dcWriteHFDData", path, buffer, index, length, true, BlockRole::data);
}
#endif

#ifndef RVLSIM_OMIT_dcEraseRom
RVLSIM_EXPORT int TARNLINK_CALL dcEraseRom(const char16_t* rawPath)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("dcEraseRom").text("path", path));
    SimDevice* device = findBootLoader(path);
    if (failsLocked("dcEraseRom") || !device)
        return 1;
    device->rom.assign(kRomSize, 0);
    device->romWritten = 0;
    device->erased = true;
    return 0;
}
#endif

#ifndef RVLSIM_OMIT_dcWriteRom
RVLSIM_EXPORT int TARNLINK_CALL dcWriteRom(const char16_t* rawPath, unsigned char* buffer, int length, int offset)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("dcWriteRom")
                     .text("path", path)
                     .number("length", length)
                     .number("offset", offset)
                     .data(buffer, clampedLength(length)));
    SimDevice* device = findBootLoader(path);
    if (failsLocked("dcWriteRom") || !device || !device->erased || !buffer)
        return 0;
    if (length < 0 || length > rvl::kTarnlinkBufferSize || offset < 0 || offset > kRomSize - length)
        return 0;
    std::copy(buffer, buffer + length, device->rom.begin() + offset);
    device->romWritten = std::max(device->romWritten, offset + length);
    return 1;
}
#endif

#ifndef RVLSIM_OMIT_CheckRom
RVLSIM_EXPORT int TARNLINK_CALL CheckRom(const char16_t* rawPath, int length, uint32_t check)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("CheckRom").text("path", path).number("length", length).number("check", check));
    SimDevice* device = findBootLoader(path);
    if (failsLocked("CheckRom") || !device)
        return -1;
    uint32_t sum = 0;
    const int count = std::min(std::max(length, 0), int(device->rom.size()));
    for (int i = 0; i < count; ++i)
        sum += device->rom[i];
    return sum == check ? 1 : 0;
}
#endif

#ifndef RVLSIM_OMIT_FinishUpdateRom
RVLSIM_EXPORT int TARNLINK_CALL FinishUpdateRom(const char16_t* rawPath)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("FinishUpdateRom").text("path", path));
    SimDevice* device = findBootLoader(path);
    if (failsLocked("FinishUpdateRom") || !device)
        return 0;
    device->inBootLoader = false;
    device->erased = false;
    return 1;
}
#endif

#ifndef RVLSIM_OMIT_UpdateVersion
RVLSIM_EXPORT int TARNLINK_CALL UpdateVersion(const char16_t* rawPath, int mode, int argument)
{
    Call call;
    const QString path = fromPath(rawPath);
    recordLocked(Line("UpdateVersion").text("path", path).number("mode", mode).number("argument", argument));
    if (failsLocked("UpdateVersion"))
        return 0;
    return findDevice(path) ? 1 : 0;
}
#endif

// ---- test controls -----------------------------------------------------------

RVLSIM_EXPORT int rvlsim_reload(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    loadLocked();
    failRules.clear();
    unplugCountdown = 0;
    unplugged = false;
    clearCallLogLocked();
    scribble = false;
    overlapCount = 0;
    probeSpins = 0;
    return int(devices.size());
}

RVLSIM_EXPORT int rvlsim_rom(const char16_t* bootPath, unsigned char* out, int size)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ensureLoadedLocked();
    const QString path = fromPath(bootPath);
    for (const SimDevice& device : devices) {
        if (device.bootPath.compare(path, Qt::CaseInsensitive) != 0)
            continue;
        if (out && size > 0)
            std::copy(device.rom.begin(), device.rom.begin() + std::min(size, device.romWritten), out);
        return device.romWritten;
    }
    return -1;
}

RVLSIM_EXPORT void rvlsim_fail(const char* entry, int nth)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!entry)
        failRules.clear();
    else
        failRules.push_back({entry, std::max(nth, 0)});
}

RVLSIM_EXPORT void rvlsim_unplug(int nth)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    unplugCountdown = std::max(nth, 0);
    unplugged = false;
}

RVLSIM_EXPORT void rvlsim_overlap_probe(int spins)
{
    probeSpins = std::max(spins, 0);
    overlapCount = 0;
}

RVLSIM_EXPORT int rvlsim_overlaps(void) { return overlapCount.load(); }

RVLSIM_EXPORT void rvlsim_scribble(int on)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    scribble = on != 0;
}

RVLSIM_EXPORT int rvlsim_log_count(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    return int(callLog.size());
}

RVLSIM_EXPORT int rvlsim_log_line(int i, char* out, int size)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    if (i < 0 || i >= int(callLog.size()))
        return -1;
    const std::string& line = callLogLineLocked(size_t(i));
    if (out && size > 0) {
        const int n = std::min(int(line.size()), size - 1);
        std::memcpy(out, line.data(), n);
        out[n] = 0;
    }
    return int(line.size());
}

RVLSIM_EXPORT int rvlsim_transfer_image(const char* path, int index, int firstByte, unsigned char* out, int size)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    ensureLoadedLocked();
    SimDevice* device = path ? findDevice(QString::fromUtf8(path)) : nullptr;
    if (!device)
        return -1;
    for (auto it = device->transfers.rbegin(); it != device->transfers.rend(); ++it) {
        if (it->index != index || it->firstByte != firstByte)
            continue;
        const int length = int(it->image.size());
        if (out && size > 0)
            std::copy(it->image.begin(), it->image.begin() + std::min(length, size), out);
        return length;
    }
    return -1;
}

RVLSIM_EXPORT void rvlsim_log_clear(void)
{
    std::lock_guard<std::mutex> lock(stateMutex);
    clearCallLogLocked();
}

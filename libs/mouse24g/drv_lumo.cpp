#include "libs/mouse24g/drv_lumo.h"

#include "libs/common/dump_hex.h"
#include "libs/common/feature_echo.h"
#include "libs/common/trace.h"
#include "libs/common/transfer_tries.h"
#include "libs/mouse24g/mouse_config.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

constexpr unsigned kRetryPauseMs = 200;
constexpr int kPsdAttempts = 3;
constexpr unsigned kPsdPauseMs = 100;
constexpr unsigned kNotifyPollMs = 20;
constexpr unsigned kNoNotifyPauseMs = 100;
constexpr unsigned kLedPauseMs = 30;
constexpr int kDataPayloadRoom = kDataReportSize - kDataPayloadOffset - 1;  // 511
constexpr int kDataReadSize = 500;

constexpr uint8_t kCommandPsd = 0x01;
constexpr uint8_t kCommandOnline = 0x80;
constexpr uint8_t kCommandPower = 0x90;
constexpr uint8_t kDataKeyMatrix = 0x12;
constexpr uint8_t kDataMacro = 0x30;
constexpr uint8_t kSizeProfile = 0x92;
constexpr uint8_t kSizeKeyMatrix = 0x50;

// A closing or stopping thread wakes the notify thread's read and waits this
// long for it to come out before waking again (a wake that lands just before
// the read starts does not end it).
constexpr auto kWakeAgain = std::chrono::milliseconds(5);

// Data command of profile 1, 2, 3 (reads and writes alike); 0 for another.
uint8_t profileCommand(int profile) { return profile >= 1 && profile <= 3 ? uint8_t(profile << 4 | 1) : 0; }

uintptr_t handleValue(HidHandle handle) { return reinterpret_cast<uintptr_t>(handle); }

// Whether the interface of an open handle is still listed: a mouse that goes
// away during the lookup leaves handles that fail every transfer.
bool stillListed(HidHandle handle)
{
    rvl::hid::InterfaceInfo opened;
    if (!rvl::hid::capabilities(handle, &opened))
        return false;
    for (const rvl::hid::InterfaceInfo& listed : rvl::hid::enumerate())
        if (listed.path == opened.path)
            return true;
    return false;
}

// The one-colour LED setting: the mode at 0x3D, parameter 4 in the high nibble
// of 0x40, the colour's three bytes at 0x41..0x43.
void setLed(uint8_t* general, uint8_t mode, uint32_t rgb)
{
    general[0] = 0x64;
    general[0x3D] = mode;
    general[0x40] = uint8_t((general[0x40] & 0x0F) | 0x40);
    general[0x41] = uint8_t(rgb);
    general[0x42] = uint8_t(rgb >> 8);
    general[0x43] = uint8_t(rgb >> 16);
}

}  // namespace

CDrvLumo::CDrvLumo() = default;

CDrvLumo::~CDrvLumo()
{
    StopServiceThread();
    ClearHandle();
}

void CDrvLumo::SetHardwareInfo(uint16_t vendorId, uint16_t productId0, uint16_t productId1, uint32_t sensorCode,
                               const uint8_t* psd)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    vendorId_ = vendorId;
    productId0_ = productId0;
    productId1_ = productId1;
    sensorCode_ = sensorCode;
    if (psd)
        std::memcpy(Psd_, psd, sizeof Psd_);
}

int CDrvLumo::Aly24G_1(HidHandle, int, int, int featureLength)
{
    Trace("Aly24G_1: nCfgSize=%d, Size=%d", kCmdReportSize, featureLength);
    return featureLength == kCmdReportSize;
}

int CDrvLumo::Aly24G_2(HidHandle, int, int, int featureLength)
{
    Trace("Aly24G_2: nCfgSize=%d, Size=%d", kDataReportSize, featureLength);
    return featureLength == kDataReportSize;
}

int CDrvLumo::IsNotifyInterface(HidHandle, int inputLength, int, int) { return inputLength == kNotifyReportSize; }

void CDrvLumo::CloseNotifyHandle()
{
    HidHandle old = nullptr;
    {
        std::unique_lock<std::mutex> lock(notifyMutex_);
        old = m_hNotify;
        m_hNotify = nullptr;
        while (old && reading_ == old) {
            rvl::hid::wake(old);
            notifyIdle_.wait_for(lock, kWakeAgain);
        }
    }
    rvl::hid::close(old);
}

void CDrvLumo::ClearHandle()
{
    Trace("CDrv24G::ClearHandle");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rvl::hid::close(m_hCmd);
    rvl::hid::close(m_hData);
    m_hCmd = nullptr;
    m_hData = nullptr;
    CloseNotifyHandle();
    foundProductId_ = 0;
}

int CDrvLumo::FindDev()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    HidHandle notify = nullptr;
    for (const uint16_t productId : {productId0_, productId1_}) {
        ClearHandle();
        char pattern[32];
        std::snprintf(pattern, sizeof pattern, "VID_%04x&PID_%04x", unsigned(vendorId_), unsigned(productId));
        Trace("CDrv24G  FindDev: looking for %s", pattern);
        m_hCmd = FindHidInterface(pattern, &Aly24G_1, 0);
        m_hData = FindHidInterface(pattern, &Aly24G_2, 0);
        notify = FindHidInterface(pattern, &IsNotifyInterface, kNotifyAccess);
        {
            std::lock_guard<std::mutex> notifyLock(notifyMutex_);
            m_hNotify = notify;
        }
        if (m_hCmd && m_hData) {
            foundProductId_ = productId;
            break;
        }
    }
    Trace("m_hCmd=0x%" PRIxPTR ", m_hData=0x%" PRIxPTR ", m_hNotify=0x%" PRIxPTR, handleValue(m_hCmd),
          handleValue(m_hData), handleValue(notify));
    if (!m_hCmd || !m_hData) {
        ClearHandle();
        return 0;
    }
    if (!stillListed(m_hCmd)) {
        Trace("FindDev: the mouse went away during the lookup");
        ClearHandle();
        return 0;
    }
    static constexpr uint8_t kNoCode[4] = {0, 0, 0, 0};
    if (std::memcmp(Psd_, kNoCode, sizeof Psd_) != 0) {
        for (int attempt = 1; attempt <= kPsdAttempts; ++attempt) {
            rvl::hid::sleepMs(kPsdPauseMs);
            uint8_t device[4];
            if (GetPsd(device)) {
                if (std::memcmp(device, Psd_, sizeof Psd_) == 0)
                    break;
                Trace("Psd unmatched: dev=%02x,%02x,%02x,%02x, cfg=%02x,%02x,%02x,%02x", device[0], device[1],
                      device[2], device[3], Psd_[0], Psd_[1], Psd_[2], Psd_[3]);
                ClearHandle();
                return -1;
            }
            Trace("FindDev: GetPsd, err=0x%x", unsigned(rvl::hid::lastError()));
            if (attempt == kPsdAttempts)
                return -3;
        }
    }
    Trace("FindHIDDevice OK");
    return 1;
}

HidHandle CDrvLumo::CommandHandle()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return m_hCmd;
}

template <typename Transfer>
bool CDrvLumo::Retry(const char* failureText, Transfer transfer)
{
    m_bPlugOut = 0;
    if (TryTransfer(failureText, kRetryPauseMs, transfer))
        return true;
    if (rvl::hid::lastError() == rvl::hid::kErrorDeviceNotConnected)
        m_bPlugOut = 1;
    return false;
}

bool CDrvLumo::SendCmd(const uint8_t c[5])
{
    if (TraceLevel() == 4)
        Trace("SendCmd: %02x,%02x,%02x,%02x,%02x", c[0], c[1], c[2], c[3], c[4]);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!m_hCmd)
        return false;
    uint8_t report[kCmdReportSize] = {kCmdReportId, c[0], c[1], c[2], c[3], c[4], 0, 0};
    return Retry("SendCmd err=%d", [&] { return rvl::hid::setFeature(m_hCmd, report, sizeof report); });
}

bool CDrvLumo::GetCmd(uint8_t response[5])
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!m_hCmd)
        return false;
    uint8_t report[kCmdReportSize];
    size_t answered = 0;
    const bool done =
        Retry("GetCmd err=%d", [&] { return ReadFeature(m_hCmd, kCmdReportId, report, sizeof report, &answered); });
    if (!done)
        return false;
    std::memcpy(response, report + 1, 5);
    if (TraceLevel() == 4)
        Trace("GetCmd %x %x %x %x %x", report[0], report[1], report[2], report[3], report[4]);
    return true;
}

bool CDrvLumo::SendData(const uint8_t block[kDataBlockSize])
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    uint8_t report[kDataReportSize];
    report[0] = kDataReportId;
    std::memcpy(report + 1, block, kDataBlockSize);
    report[kDataReportSize - 1] = 0;
    return Retry("SendData err=%d", [&] { return rvl::hid::setFeature(m_hData, report, sizeof report); });
}

bool CDrvLumo::GetData(uint8_t payload[kDataReadSize])
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!m_hData)
        return false;
    uint8_t report[kDataReportSize];
    size_t answered = 0;
    const bool done = Retry("SendData err=%d",
                            [&] { return ReadFeature(m_hData, kDataReportId, report, sizeof report, &answered); });
    // The profile goes back to the mouse: only a whole answer to this read will do.
    if (!done || !CheckEcho(report, answered, kDataReportId, sizeof report))
        return false;
    std::memcpy(payload, report + kDataPayloadOffset, kDataReadSize);
    return true;
}

bool CDrvLumo::Exchange(uint8_t command, uint8_t response[5], uint8_t* dataPayload)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const uint8_t bytes[5] = {command, 0, 0, 0, 0};
    if (!SendCmd(bytes))
        return false;
    rvl::hid::sleepMs(delay_);
    return dataPayload ? GetData(dataPayload) : GetCmd(response);
}

bool CDrvLumo::GetPsd(uint8_t psd[4])
{
    uint8_t response[5];
    if (!Exchange(kCommandPsd, response))
        return false;
    std::memcpy(psd, response + 1, 4);
    return true;
}

bool CDrvLumo::GetProfile(int profile, uint8_t* buffer, int length)
{
    const uint8_t command = profileCommand(profile);
    if (!command || !buffer)
        return false;
    uint8_t payload[kDataReadSize] = {};
    if (!Exchange(command, nullptr, payload))
        return false;
    std::memcpy(buffer, payload, size_t(std::clamp(length, 0, kDataReadSize)));
    return true;
}

int CDrvLumo::IsDeviceOnline(int* online)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Without a device nothing is online. The first product has no online
    // state to ask for: it counts as online and leaves the value as it was.
    if (!m_hCmd || foundProductId_ == 0)
        return 0;
    if (foundProductId_ == productId0_)
        return 1;
    uint8_t r[5];
    if (!Exchange(kCommandOnline, r))
        return 0;
    if (online)
        *online = r[1] == 1 && r[2] == 1 ? 1 : 0;
    return 1;
}

int CDrvLumo::GetPower(int* level, int* flag)
{
    uint8_t r[5];
    if (!Exchange(kCommandPower, r))
        return 0;
    if (r[1] != 0x10 && r[1] != 0x11)
        return 0;
    if (flag)
        *flag = r[1] == 0x10 ? 1 : 0;
    if (level)
        *level = r[2];
    return 1;
}

bool CDrvLumo::SetData(uint8_t command, uint8_t second, uint8_t sizeByte, const uint8_t* payload, int length)
{
    uint8_t block[kDataBlockSize] = {};
    block[0] = command;
    block[1] = second;
    block[2] = sizeByte;
    std::memcpy(block + kDataPayloadOffset - 1, payload, size_t(std::clamp(length, 0, kDataPayloadRoom)));
    return SendData(block);
}

bool CDrvLumo::SetProfile(const uint8_t* block, int profile, int length)
{
    const uint8_t command = profileCommand(profile);
    if (!command || !block)
        return false;
    return SetData(command, 0, kSizeProfile, block, length);
}

bool CDrvLumo::SetMatrix(const int32_t* matrix)
{
    // 20 entries, then the end marker 0xA5 right behind them (report offset 88).
    uint8_t payload[96] = {};
    for (int i = 0; i < kKeyMatrixEntries; ++i) {
        const uint32_t entry = uint32_t(matrix[i]);
        for (int b = 0; b < 4; ++b)
            payload[4 * i + b] = uint8_t(entry >> (8 * b));
    }
    payload[4 * kKeyMatrixEntries] = 0xA5;
    Trace("SetMatrix[Pro%d]:", 1);
    DumpHex(payload, sizeof payload, 32);
    return SetData(kDataKeyMatrix, 0, kSizeKeyMatrix, payload, sizeof payload);
}

bool CDrvLumo::SetMacro(int id, const uint8_t* block, int length)
{
    if (id < 1 || !block) {
        Trace("SetMacro: parameter err");
        return false;
    }
    Trace("SetMacro Buffer[%d]:", id);
    DumpHex(block, std::min(length, 64), 32);
    uint8_t payload[1 + kMacroSize];
    payload[0] = uint8_t(id);
    const int copied = std::clamp(length, 0, kMacroSize);
    std::memcpy(payload + 1, block, size_t(copied));
    return SetData(kDataMacro, 0x02, 0, payload, 1 + copied);
}

int CDrvLumo::ProfileIndex()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return foundProductId_ != 0 && foundProductId_ == productId1_ ? 2 : 1;
}

template <typename Change>
bool CDrvLumo::RewriteLed(const char* name, Change change)
{
    const int nProIndex = ProfileIndex();
    Trace("%s: nProIndex=%d", name, nProIndex);
    uint8_t general[kProfileReadSize] = {};
    if (!GetProfile(nProIndex, general, kProfileReadSize)) {
        Trace("Get general data, err=0x%x", unsigned(rvl::hid::lastError()));
        return false;
    }
    if (!change(general))
        return false;
    rvl::hid::sleepMs(kLedPauseMs);
    if (!SetProfile(general, nProIndex, kGeneralSize)) {
        Trace("SetProfile, err=0x%x", unsigned(rvl::hid::lastError()));
        return false;
    }
    return true;
}

bool CDrvLumo::TestLED(int colour)
{
    return RewriteLed("TestLED", [colour](uint8_t* general) {
        Trace("General(Load):---------");
        DumpHex(general, kGeneralSize, 10);
        static constexpr uint32_t kColours[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
        if (colour < 0 || colour >= int(std::size(kColours)))
            return false;
        setLed(general, 2, kColours[colour]);
        Trace("General(Save):---------");
        DumpHex(general, kGeneralSize, 10);
        return true;
    });
}

bool CDrvLumo::ResetLED(int mode)
{
    return RewriteLed("ResetLED", [mode](uint8_t* general) {
        setLed(general, uint8_t(mode), 0x0000FF);
        return true;
    });
}

void CDrvLumo::StartServiceThread(rvl::hid::WindowHandle window)
{
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    if (thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        stop_ = false;
        threadFinished_ = false;
    }
    try {
        thread_ = std::thread(&CDrvLumo::ServiceThread, this, window);
    } catch (const std::system_error&) {
        // No thread: the device works without its notices.
        std::lock_guard<std::mutex> lock(notifyMutex_);
        threadFinished_ = true;
    }
}

void CDrvLumo::StopServiceThread()
{
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    if (!thread_.joinable())
        return;
    {
        std::unique_lock<std::mutex> lock(notifyMutex_);
        stop_ = true;
        while (!threadFinished_) {
            if (reading_)
                rvl::hid::wake(reading_);
            notifyIdle_.wait_for(lock, kWakeAgain);
        }
    }
    thread_.join();
}

bool CDrvLumo::ServiceThreadRunning()
{
    std::lock_guard<std::mutex> threadLock(threadMutex_);
    return thread_.joinable();
}

HidHandle CDrvLumo::BeginNotifyRead()
{
    std::lock_guard<std::mutex> lock(notifyMutex_);
    reading_ = stop_ ? nullptr : m_hNotify;
    return reading_;
}

void CDrvLumo::EndNotifyRead()
{
    {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        reading_ = nullptr;
    }
    notifyIdle_.notify_all();
}

void CDrvLumo::ServiceThread(rvl::hid::WindowHandle window)
{
    Trace("ServiceThread Start");
    auto stopping = [this] {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        return stop_;
    };
    while (!stopping()) {
        rvl::hid::sleepMs(kNotifyPollMs);
        const HidHandle handle = BeginNotifyRead();
        if (!handle) {
            if (!stopping())
                rvl::hid::sleepMs(kNoNotifyPauseMs);
            continue;
        }
        uint8_t report[kNotifyReportSize] = {kNotifyReportId};
        int count = rvl::hid::readInput(handle, report, sizeof report, 0);
        if (count > 0) {
            Trace("2 Buffer= %x %x %x %x, NumberOfBytesRead=%d", report[1], report[2], report[4], report[5], count);
        } else if (count == 0 && rvl::hid::lastError() == rvl::hid::kErrorTimeout) {
            // Nothing waiting: wait for the next report, or for a wake.
            count = rvl::hid::readInput(handle, report, sizeof report, -1);
            if (count > 0)
                Trace("Buffer= %x %x %x %x, NumberOfBytesRead=%d", report[1], report[2], report[4], report[5], count);
            else if (count < 0)
                Trace("GetLastError=%d\n", int(rvl::hid::lastError()));
        }
        EndNotifyRead();
        // A short, failed or woken read carries no notice.
        if (count == kNotifyReportSize && rvl::hid::isWindow(window)) {
            const uint32_t wParam = uint32_t(report[1]) | uint32_t(report[2]) << 8 | uint32_t(report[4]) << 16 |
                                    uint32_t(report[5]) << 24;
            rvl::hid::postMessage(window, WM_DEVICE_NOTIFY, wParam, 0);
        }
    }
    {
        std::lock_guard<std::mutex> lock(notifyMutex_);
        threadFinished_ = true;
    }
    notifyIdle_.notify_all();
    Trace("ServiceThread exit!\n");
}

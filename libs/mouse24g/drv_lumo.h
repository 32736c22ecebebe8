#pragma once
// The 2.4 GHz wireless mouse: its three vendor interfaces (command reports of
// 8 bytes, data reports of 520, notify input reports of 8), the command and
// data transfers, and the notify thread that forwards the mouse's input
// reports to a window as WM_DEVICE_NOTIFY.
//
// Locks, taken in this order and never the other way round:
//  - mutex_ (recursive: a lookup or a re-find holds it across the command
//    exchanges it runs) guards the command and data handles, the hardware
//    ids, the device code and the found product id; it covers each
//    command/response pair and each data write, not a whole operation;
//  - threadMutex_ guards the notify thread object and its window;
//  - notifyMutex_ guards the notify handle and which handle the notify thread
//    is reading, so that no handle is closed under a read of it.
// mutex_ and threadMutex_ are never held together.
#include "libs/common/find_hid_interface.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

constexpr uint32_t WM_DEVICE_NOTIFY = 0x7EB;  // WM_USER + 1003

// Report ids and lengths of the three interfaces.
constexpr uint8_t kCmdReportId = 0x05;
constexpr int kCmdReportSize = 8;
constexpr uint8_t kDataReportId = 0x08;
constexpr int kDataReportSize = 520;
constexpr int kDataPayloadOffset = 8;
constexpr int kDataBlockSize = 518;  // data report bytes 1..518
constexpr uint8_t kNotifyReportId = 0x07;
constexpr int kNotifyReportSize = 8;

// Desired access of the notify handle: read and write data, attributes and
// extended attributes, read control, synchronize.
constexpr uint32_t kNotifyAccess = 0x12019F;

class CDrvLumo {
public:
    CDrvLumo();
    // Stops the notify thread and closes the interfaces.
    virtual ~CDrvLumo();
    CDrvLumo(const CDrvLumo&) = delete;
    CDrvLumo& operator=(const CDrvLumo&) = delete;

    void SetHardwareInfo(uint16_t vendorId, uint16_t productId0, uint16_t productId1, uint32_t sensorCode,
                         const uint8_t* psd);

    // Looks the interfaces up under product id 0, then product id 1, and
    // checks the device code: 1 found, 0 not found, -1 other device code,
    // -3 device code unreadable (the interfaces stay open).
    int FindDev();
    void ClearHandle();

    // Starts the notify thread for window unless one runs; it keeps that
    // window until StopServiceThread().
    void StartServiceThread(rvl::hid::WindowHandle window);
    // Wakes the notify thread out of its read and joins it.
    void StopServiceThread();
    bool ServiceThreadRunning();

    // Transfers, three tries 200 ms apart each.
    bool SendCmd(const uint8_t command[5]);
    bool GetCmd(uint8_t response[5]);
    bool SendData(const uint8_t block[kDataBlockSize]);
    bool GetData(uint8_t payload[500]);

    // Command exchanges: command, the delay, response; under the mutex.
    bool GetPsd(uint8_t psd[4]);
    bool GetProfile(int profile, uint8_t* buffer, int length);
    int IsDeviceOnline(int* online);
    int GetPower(int* level, int* flag);

    // Data writes under the mutex.
    bool SetProfile(const uint8_t* block, int profile, int length);
    bool SetMatrix(const int32_t* matrix);
    bool SetMacro(int id, const uint8_t* block, int length);

    bool TestLED(int colour);
    bool ResetLED(int mode);

    HidHandle CommandHandle();
    int PlugOut() const { return m_bPlugOut.load(); }

private:
    bool Exchange(uint8_t command, uint8_t response[5], uint8_t* dataPayload = nullptr);
    template <typename Transfer>
    bool Retry(const char* failureText, Transfer transfer);
    int ProfileIndex();
    // Reads the LED's profile, lets change edit it (false: stop without a
    // write) and writes it back.
    template <typename Change>
    bool RewriteLed(const char* name, Change change);
    // One data report: command, second byte, size byte, payload from offset 8.
    bool SetData(uint8_t command, uint8_t second, uint8_t sizeByte, const uint8_t* payload, int length);

    void ServiceThread(rvl::hid::WindowHandle window);
    HidHandle BeginNotifyRead();
    void EndNotifyRead();
    void CloseNotifyHandle();

    static int Aly24G_1(HidHandle handle, int inputLength, int outputLength, int featureLength);
    static int Aly24G_2(HidHandle handle, int inputLength, int outputLength, int featureLength);
    static int IsNotifyInterface(HidHandle handle, int inputLength, int outputLength, int featureLength);

    std::recursive_mutex mutex_;
    HidHandle m_hCmd = nullptr;
    HidHandle m_hData = nullptr;
    unsigned delay_ = 50;
    uint16_t vendorId_ = 0x258A;
    uint16_t productId0_ = 0x002E;
    uint16_t productId1_ = 0x002F;
    uint8_t Psd_[4] = {0, 0, 0, 0};
    uint32_t sensorCode_ = 0x3050;  // stored for the caller; nothing reads it
    uint16_t foundProductId_ = 0;
    std::atomic<int> m_bPlugOut{0};

    std::mutex threadMutex_;
    std::thread thread_;

    std::mutex notifyMutex_;
    std::condition_variable notifyIdle_;
    HidHandle m_hNotify = nullptr;
    HidHandle reading_ = nullptr;  // the handle the notify thread reads now
    bool stop_ = false;
    bool threadFinished_ = true;
};

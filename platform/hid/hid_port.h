#pragma once
// The HID port layer: what the device libraries need of the machine's HID
// stack and window system, as one interface.
//
//  - enumeration: one entry per top-level collection, with a Windows-form
//    interface path so the libraries' path patterns match, and the report
//    lengths (report-id byte counted) as Windows gives them;
//  - open / close, feature reports, output reports, input reads with a
//    time-out that another thread can wake;
//  - Windows error codes for whatever failed (lastError(), per thread);
//  - a registry of message receivers standing in for window handles: the
//    binding registers one and hands its number to the library, which posts to
//    it from its own threads;
//  - the seams the libraries pause, stamp and trace through.
//
// One process-wide instance lives in libhidport.so, which the program and the
// device libraries it loads share (the receiver registry and the simulated
// devices must be the same for all of them). The backend is the simulated one
// when RAVELIN_DEVICES names a scenario, hidraw otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(RVL_HIDPORT_BUILD)
#define RVL_HID_API __attribute__((visibility("default")))
#else
#define RVL_HID_API
#endif

namespace rvl::hid {

// Error codes as the Windows HID stack reports them.
enum : uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,        // no interface with that path
    kErrorAccessDenied = 5,        // the node cannot be opened for this user
    kErrorInvalidHandle = 6,       // null or closed handle
    kErrorGenFailure = 31,         // the device refused the report
    kErrorInvalidParameter = 87,   // buffer shorter than the report, unknown report id
    kErrorOperationAborted = 995,  // a read ended by wake()
    kErrorIoPending = 997,
    kErrorDeviceNotConnected = 1167,  // the device went away
    kErrorTimeout = 1460,
};

// Desired access of open(), as CreateFileW takes it: 0 opens a handle for
// feature reports and queries only; read access (GENERIC_READ, GENERIC_ALL or
// FILE_READ_DATA, as in 0x12019F) allows input reads, write access
// (GENERIC_WRITE, GENERIC_ALL or FILE_WRITE_DATA) output reports.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;

// One top-level collection of one HID device.
struct InterfaceInfo {
    // "\\?\hid#vid_258a&pid_002e&mi_01&col02#<instance>#{4d1e55b2-f16f-11cf-88cb-001111000030}"
    // ("&mi_NN" only for a composite device, "&colNN" only when the interface
    // carries several top-level collections).
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;  // the USB interface, -1 when the device has only one
    int collection = 0;        // 1-based, 0 when the interface has one collection
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportLength = 0;    // longest report of its kind + 1, 0 when none
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;
};

struct Device;  // an open interface

RVL_HID_API std::vector<InterfaceInfo> enumerate();

// Opens the interface of that path (compared exactly as enumerate() gave it);
// null with lastError() set on failure.
RVL_HID_API Device* open(const std::string& path, uint32_t desiredAccess);
// Closes the handle; a read blocked on it returns first. Null is ignored.
RVL_HID_API void close(Device* device);
// The entry of the open interface.
RVL_HID_API bool capabilities(Device* device, InterfaceInfo* info);

// Feature and output reports: report[0] is the report id, length the whole
// buffer as the caller passes it to HidD_SetFeature / HidD_GetFeature /
// WriteFile. getFeature fills the buffer from the device's answer. A buffer
// shorter than the collection's report length of that kind, or a report id
// the collection does not own, fails with kErrorInvalidParameter before the
// device sees it; a longer buffer is accepted and only the report's length
// crosses (so are the bytes that getFeature fills).
RVL_HID_API bool setFeature(Device* device, const uint8_t* report, size_t length);
RVL_HID_API bool getFeature(Device* device, uint8_t* report, size_t length);
// getFeature() that also gives the length of the device's answer, the report
// id counted, in *answered (when not null): a device may answer fewer bytes
// than its report holds, and the buffer is 0 behind them.
RVL_HID_API bool getFeatureAnswer(Device* device, uint8_t* report, size_t length, size_t* answered);
RVL_HID_API bool writeOutput(Device* device, const uint8_t* report, size_t length);

// Reads one input report of this collection into buffer (report id in byte 0,
// 0 for a device without report ids), zero-padded to the collection's input
// report length; reports of the interface's other collections are skipped.
// Only reports that arrive after open() are read. timeoutMs < 0 waits without
// limit. Returns the number of bytes read; 0 when
// the time-out passed (lastError() kErrorTimeout) or wake() was called
// (kErrorOperationAborted); -1 on failure.
RVL_HID_API int readInput(Device* device, uint8_t* buffer, size_t length, int timeoutMs);
// Ends a readInput() that is blocked on this device, from any thread; a read
// that starts later is not affected.
RVL_HID_API void wake(Device* device);

// The error of the calling thread's last failed call.
RVL_HID_API uint32_t lastError();
RVL_HID_API void setLastError(uint32_t error);

// Message receivers in place of window handles.
using WindowHandle = uintptr_t;  // 0 is never a receiver
using Receiver = void (*)(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The receiver is called on the posting thread and must hand the message on
// to its own thread itself.
RVL_HID_API WindowHandle registerReceiver(Receiver receiver, void* context);
// After it returns, the receiver is not called again.
RVL_HID_API void unregisterReceiver(WindowHandle window);
RVL_HID_API bool isWindow(WindowHandle window);
RVL_HID_API bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Seams: pauses, local time, debugger output and the Desktop folder. Tests
// install their own; nullptr puts the real one back.
struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
using SleepFunction = void (*)(unsigned ms);
using LocalTimeFunction = LocalTime (*)();
using DebugOutputFunction = void (*)(const char* utf8Line);

RVL_HID_API void sleepMs(unsigned ms);
RVL_HID_API LocalTime localTime();
// One line of debugger output (stderr by default).
RVL_HID_API void debugOutput(const char* utf8Line);
// XDG_DESKTOP_DIR (user-dirs.dirs), else $HOME/Desktop.
RVL_HID_API std::string desktopFolder();

RVL_HID_API SleepFunction installSleep(SleepFunction function);
RVL_HID_API LocalTimeFunction installLocalTime(LocalTimeFunction function);
RVL_HID_API DebugOutputFunction installDebugOutput(DebugOutputFunction function);

}  // namespace rvl::hid

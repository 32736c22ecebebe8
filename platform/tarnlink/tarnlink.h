#pragma once
// The device access library's interface as the device engine relies on it: the
// 23 entry points (extern "C", 32-bit integers, UTF-16 paths) and the byte
// layouts of the device table and usage filter that dcDevices exchanges.
//
// On 32-bit Windows the entries are stdcall; elsewhere the platform's only
// convention applies.
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define TARNLINK_CALL __stdcall
#else
#define TARNLINK_CALL
#endif

namespace rvl {

// Every property and block buffer is this long.
constexpr int kTarnlinkBufferSize = 2048;
// dcDeviceExist writes the boot-loader path (UTF-16LE, NUL-terminated) here.
constexpr int kDeviceExistBufferSize = 500;
// The id dcDeviceExist is asked for: the boot loader's interface.
constexpr const char16_t* kBootLoaderId = u"Vid_258a&Pid_ff12";

// DeviceTable: a 16-bit little-endian entry count, then up to 127 entries.
constexpr int kDeviceTableEntries = 127;
constexpr int kDeviceTableEntrySize = 2107;
constexpr int kDeviceTableHeaderSize = 2;
constexpr int kDeviceTableSize = kDeviceTableHeaderSize + kDeviceTableEntries * kDeviceTableEntrySize;  // 267,591

// Fields of one entry (offsets inside the entry). Texts are 8-bit and
// NUL-padded; a text filling its field has no NUL.
constexpr int kEntryBluetoothOffset = 0;
constexpr int kEntryBluetoothSize = 5;
constexpr int kEntryFirmwareOffset = 40;
constexpr int kEntryFirmwareSize = 14;
// The firmware id is 17 characters long from offset 40; the scan reads the
// first 14 as the id and the 16th and 17th as the last version digits.
constexpr int kEntryFirmwareTextSize = 17;
constexpr int kEntryLastVersionOffset = 55;
constexpr int kEntryLastVersionSize = 2;
constexpr int kEntrySerialOffset = 57;
constexpr int kEntrySerialSize = 14;
constexpr int kEntryBatteryOffset = 73;
constexpr int kEntryStatusOffset = 74;
// UTF-16LE, NUL-terminated, at most 510 code units with the NUL. The offset is
// odd: read and write it byte by byte.
constexpr int kEntryPathOffset = 1087;
constexpr int kEntryPathSize = 1020;

// UsageFilter: 20 pairs of 16-bit little-endian values (usage page, usage).
constexpr int kUsageFilterPairs = 20;
constexpr int kUsageFilterSize = kUsageFilterPairs * 4;

}  // namespace rvl

// Entry point types, in the order the binding keeps them. Paths are
// NUL-terminated UTF-16; buffers are kTarnlinkBufferSize bytes.
extern "C" {
typedef int(TARNLINK_CALL* dcNotifyRGBDeviceFn)(const char16_t* path, unsigned char* data, int length);
typedef int(TARNLINK_CALL* Open_vidpidFn)(int vid, int pid);
typedef int(TARNLINK_CALL* ColseHandlerFn)(void);
typedef int(TARNLINK_CALL* DeviceDataFn)(const char16_t* path, unsigned char* buffer, int length);
typedef int(TARNLINK_CALL* dcWriteRomFn)(const char16_t* path, unsigned char* buffer, int length, int offset);
typedef int(TARNLINK_CALL* UpdateVersionFn)(const char16_t* path, int mode, int argument);
typedef int(TARNLINK_CALL* dcDeviceExistFn)(const char16_t* id, unsigned char* out);
typedef int(TARNLINK_CALL* dcDevicesFn)(unsigned char* table, unsigned char* filter);
typedef int(TARNLINK_CALL* ResetFn)(const char16_t* path, int mode, int argument);
typedef int(TARNLINK_CALL* dcNotifyDeviceFn)(const char16_t* path, unsigned char* data, int value);
typedef int(TARNLINK_CALL* dcReadAddressFn)(const char16_t* path, unsigned char* buffer, int address, int length);
typedef int(TARNLINK_CALL* dcWriteAddressFn)(const char16_t* path, unsigned char* buffer, int address, int length);
typedef int(TARNLINK_CALL* dcReadPropertyFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* dcWritePropertyFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* dcWritePropertyForVDRFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* dcWriteStartTrFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* dcWriteHFDDataFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* dcReadHFDDataFn)(const char16_t* path, unsigned char* buffer, int index, int length);
typedef int(TARNLINK_CALL* BootLoaderFn)(const char16_t* path);
typedef int(TARNLINK_CALL* FinishUpdateRomFn)(const char16_t* path);
typedef int(TARNLINK_CALL* CheckRomFn)(const char16_t* path, int length, uint32_t check);
typedef int(TARNLINK_CALL* dcEraseRomFn)(const char16_t* path);
typedef int(TARNLINK_CALL* dcWriteDevicePropertyFn)(const char16_t* path, unsigned char* buffer, int index, int length);
}

// The 23 export names in the binding's order.
#define TARNLINK_ENTRIES(X)                                                                                          \
    X(dcNotifyRGBDevice) X(Open_vidpid) X(ColseHandler) X(DeviceData) X(dcWriteRom) X(UpdateVersion)                  \
    X(dcDeviceExist) X(dcDevices) X(Reset) X(dcNotifyDevice) X(dcReadAddress) X(dcWriteAddress) X(dcReadProperty)     \
    X(dcWriteProperty) X(dcWritePropertyForVDR) X(dcWriteStartTr) X(dcWriteHFDData) X(dcReadHFDData) X(BootLoader)    \
    X(FinishUpdateRom) X(CheckRom) X(dcEraseRom) X(dcWriteDeviceProperty)

// The exports over the one device object of the process.
#include "libs/rgbkeyboard/selvik.h"

#include "libs/common/dump_hex.h"
#include "libs/common/trace.h"
#include "libs/rgbkeyboard/drv_vexa_rgb.h"
#include "libs/rgbkeyboard/key_entry.h"

#include <cinttypes>
#include <cstring>

namespace {

CDrvVexaRGB device;

constexpr int kLedModes = 20;
constexpr int kColourSlots = 5;
constexpr int kPlaneSize = 126;
constexpr int kSlotStride = 3 * kPlaneSize;  // blue, green, red planes
constexpr int kKeyTableMinimum = 528;
constexpr int kKeyEntries = kKeyMatrixSize / 4;
constexpr int kRedirectBase = 132;
constexpr unsigned kFirstReadPauseMs = 20;
constexpr unsigned kStepPauseMs = 30;

void dumpProfile(const uint8_t* profile, const char* global, const char* pro1)
{
    DumpHex(profile, 8, 32, global);
    DumpHex(profile + 8, 64, 8, pro1);
}

void dumpLedMatrix(const uint8_t* matrix)
{
    for (int slot = 0; slot < kColourSlots; ++slot) {
        const uint8_t* planes = matrix + kSlotStride * slot;
        DumpHex(planes, kPlaneSize, 128, "B: ");
        DumpHex(planes + kPlaneSize, kPlaneSize, 128, "G: ");
        DumpHex(planes + 2 * kPlaneSize, kPlaneSize, 128, "R: ");
    }
}

// Reads the profile, lets edit change it and writes it back, tracing a
// failed step as "<operation>: GetProfile failed" or "... SetProfile failed".
template <typename Edit>
bool rewriteProfile(const char* operation, Edit edit)
{
    uint8_t profile[kProfileSize];
    if (!device.GetProfile(profile)) {
        Trace("%s: GetProfile failed", operation);
        return false;
    }
    dumpProfile(profile, "Cfg(Load-Global): ", "Cfg(Load-Pro1): ");
    profile[0] = 0;
    edit(profile);
    dumpProfile(profile, "Cfg(Save-Global): ", "Cfg(Save-Pro1): ");
    rvl::hid::sleepMs(kStepPauseMs);
    if (!device.SetProfile(profile)) {
        Trace("%s: SetProfile failed", operation);
        return false;
    }
    return true;
}

}  // namespace

DEVLIB_EXPORT void SetHardwareInfo(uint16_t vendorId, uint16_t productId)
{
    device.SetHardwareInfo(vendorId, productId);
}

DEVLIB_EXPORT int InitDevice(int argument)
{
    device.SetOpenArgument(argument);
    return device.FindDev();
}

DEVLIB_EXPORT void UnInitDevice() { device.ClearHandle(); }

DEVLIB_EXPORT int SetLED(int mode, int lo, int hi, unsigned on, uint32_t colour)
{
    Trace("SetLED start");
    if (mode < 0 || mode >= kLedModes)
        return 0;
    const bool written = rewriteProfile("SetLED", [&](uint8_t* profile) {
        profile[12] = 0;
        profile[13] = uint8_t(mode);
        profile[28 + 2 * mode] = on ? 7 : 0;
        profile[29 + 2 * mode] = uint8_t((uint32_t(lo) & 0x0F) | (uint32_t(hi) << 4));
    });
    if (!written)
        return 0;

    rvl::hid::sleepMs(kStepPauseMs);
    uint8_t table[kRgbTabSize];
    if (!device.GetLedRgbTab(table)) {
        Trace("SetLED: GetLedRgbTab failed");
        return 0;
    }
    DumpHexGrouped("rgbTab(Load): ", table, sizeof table, 21, 3);
    uint8_t* first = table + 21 * mode;
    const uint32_t stored = uint32_t(first[0]) | uint32_t(first[1]) << 8 | uint32_t(first[2]) << 16;
    if (stored == colour)
        return 1;
    first[0] = uint8_t(colour);
    first[1] = uint8_t(colour >> 8);
    first[2] = uint8_t(colour >> 16);
    DumpHexGrouped("rgbTab(Save): ", table, sizeof table, 21, 3);
    rvl::hid::sleepMs(kStepPauseMs);
    if (!device.SetLedRgbTab(table)) {
        Trace("SetLED: SetLedRgbTab failed");
        return 0;
    }
    return 1;
}

DEVLIB_EXPORT int SetKeyColor(int slot, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    Trace("SetKeyColor start");
    if (slot < 0 || slot >= kColourSlots || !red || !green || !blue) {
        Trace("SetKeyColor: param err");
        return 0;
    }
    rvl::hid::sleepMs(kFirstReadPauseMs);
    const bool written = rewriteProfile("SetKeyColor", [&](uint8_t* profile) {
        profile[12] = 1;
        profile[14] = uint8_t(0x20 + slot);
    });
    if (!written)
        return 0;

    rvl::hid::sleepMs(kStepPauseMs);
    uint8_t matrix[kLedMatrixSize];
    if (!device.GetLedMatrix(matrix)) {
        Trace("SetKeyColor: GetLedMatrix failed");
        return 0;
    }
    if (TraceLevel() != 0) {
        Trace("LedMatrix (Load):");
        dumpLedMatrix(matrix);
    }
    uint8_t* planes = matrix + kSlotStride * slot;
    std::memcpy(planes, blue, kPlaneSize);
    std::memcpy(planes + kPlaneSize, green, kPlaneSize);
    std::memcpy(planes + 2 * kPlaneSize, red, kPlaneSize);
    Trace("LedMatrix (Save):");
    dumpLedMatrix(matrix);
    rvl::hid::sleepMs(kStepPauseMs);
    if (!device.SetLedMatrix(matrix)) {
        Trace("SetKeyColor: SetLedMatrix failed");
        return 0;
    }
    return 1;
}

DEVLIB_EXPORT int SetPassword(const uint8_t* code) { return code && device.SetPassword(code) ? 1 : 0; }

DEVLIB_EXPORT int SetMacro(const uint8_t* area, unsigned size)
{
    if (!area || size != unsigned(kMacroAreaSize)) {
        Trace("SetMacro: wrong param, nSize=%d", int(size));
        return 0;
    }
    Trace("SetMacro(0xDC):");
    DumpHex(area, 640, 128, nullptr);
    for (int page = 0; page < 4; ++page) {
        if (page > 0)
            rvl::hid::sleepMs(kStepPauseMs);
        const uint8_t address = area::kMacroPages[page];
        if (!device.WriteMacroPage(address, area + page * kBulkPageSize)) {
            Trace("SetMacro: write err, nAddr=0x%x", unsigned(address));
            return 0;
        }
    }
    return 1;
}

DEVLIB_EXPORT int SetKey(const uint8_t* entries, unsigned size)
{
    if (!entries || size < unsigned(kKeyTableMinimum)) {
        Trace("SetKey: wrong param, pBuffer=%" PRIxPTR ", bytesToWrite=%d", reinterpret_cast<uintptr_t>(entries),
              int(size));
        return 0;
    }
    const int bytes = size > unsigned(kKeyMatrixSize) ? kKeyMatrixSize : int(size);

    rvl::hid::sleepMs(kFirstReadPauseMs);
    uint8_t matrix[kKeyMatrixSize];
    if (!device.GetKeyMatrix(matrix)) {
        Trace("SetKey: GetKeyMatrix failed");
        return 0;
    }
    Trace("Matrix(Load):");
    DumpHexGrouped(nullptr, matrix, sizeof matrix, 24, 4);

    rvl::hid::sleepMs(kStepPauseMs);
    uint8_t keys[kKeyMatrixSize] = {};
    std::memcpy(keys, entries, size_t(bytes));
    Trace("SetKey:");
    DumpHexGrouped(nullptr, keys, bytes, 40, 4);

    static constexpr uint8_t kUnchanged[4] = {0, 0, 0, 0};
    for (int i = 0; i < bytes / 4; ++i) {
        const uint8_t* entry = keys + 4 * i;
        if (std::memcmp(entry, kUnchanged, 4) == 0)
            continue;
        // A device entry of kind 2 hands the key on to the entry behind the
        // first 132 that its byte 3 names.
        int target = i;
        if (matrix[4 * i] == 2) {
            target = kRedirectBase + matrix[4 * i + 3];
            if (target >= kKeyEntries)
                continue;
        }
        TranslateKeyEntry(entry, matrix + 4 * target);
    }
    Trace("Matrix(Save):");
    DumpHexGrouped(nullptr, matrix, sizeof matrix, 24, 4);
    return device.SetKeyMatrix(matrix) ? 1 : 0;
}

DEVLIB_EXPORT int new_key_action(int virtualKey, int down, int timeValue, uint8_t* out, int room)
{
    return MacroAction(virtualKey, down, timeValue, out, room);
}

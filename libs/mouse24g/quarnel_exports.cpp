// The exports over the one device object of the process.
#include "libs/mouse24g/quarnel.h"

#include "libs/common/dump_hex.h"
#include "libs/common/trace.h"
#include "libs/mouse24g/drv_lumo.h"
#include "libs/mouse24g/general_block.h"
#include "libs/mouse24g/key_matrix.h"

#include <cinttypes>
#include <cstring>

namespace {

CDrvLumo device;

constexpr unsigned kWritePauseMs = 50;
constexpr unsigned kPlugOutPauseMs = 50;
constexpr int kRefindTries = 10;
constexpr unsigned kRefindPauseMs = 200;
// Re-finds after an unplugged mouse came back; each is followed by one more try.
constexpr int kTestLedRepeats = 3;

// Looks again for a mouse that went away: true when it is back; false after
// ten misses or when another device answers in its place.
bool refound()
{
    for (int attempt = 0; attempt < kRefindTries; ++attempt) {
        if (attempt > 0)
            rvl::hid::sleepMs(kRefindPauseMs);
        const int found = device.FindDev();
        if (found == 1 || found == -1)
            return found == 1;
    }
    return false;
}

}  // namespace

DEVLIB_EXPORT void SetHardwareInfo(uint16_t vendorId, uint16_t productId0, uint16_t productId1, uint32_t sensorCode,
                                   const uint8_t* psd)
{
    device.SetHardwareInfo(vendorId, productId0, productId1, sensorCode, psd);
}

DEVLIB_EXPORT int InitDevice(uintptr_t window)
{
    device.StartServiceThread(window);
    return device.FindDev();
}

DEVLIB_EXPORT int UnInitDevice()
{
    // The notify thread ends before its handle is closed.
    device.StopServiceThread();
    device.ClearHandle();
    return 1;
}

DEVLIB_EXPORT int SetConfig(const MouseConfig* config)
{
    Trace("SetConfig----------");
    if (!config)
        return 1;
    // The caller's record may sit anywhere in its buffer.
    MouseConfig record;
    std::memcpy(&record, config, sizeof record);

    rvl::hid::sleepMs(kWritePauseMs);
    uint8_t general[kProfileReadSize] = {};
    if (!device.GetProfile(1, general, kProfileReadSize)) {
        Trace("Get general data, err=0x%x", unsigned(rvl::hid::lastError()));
        return -1;
    }
    Trace("General(Load):-------------");
    DumpHex(general, kGeneralSize, 10);
    FillGeneral(general, record);
    FillLedModes(record, general);
    Trace("General(Save):-------------");
    DumpHex(general, kGeneralSize, 10);
    rvl::hid::sleepMs(kWritePauseMs);
    if (!device.SetProfile(general, 1, kGeneralSize)) {
        Trace("SetProfile, err=0x%x", unsigned(rvl::hid::lastError()));
        return -1;
    }
    return 1;
}

DEVLIB_EXPORT int SetKeyMatrix(int32_t* matrix, const uint8_t* macros)
{
    if (!matrix || !macros) {
        Trace("SetKeyMatrix: param=0");
        return 0;
    }
    Trace("SetKeyMatrix--------");
    if (!ReplaceMediaEntries(matrix))
        return 0;
    for (int i = 0; i < 12; ++i)
        Trace("pMatrix[%d] = 0x%08x", i, unsigned(matrix[i]));

    for (int i = 0; i < kKeyMatrixEntries; ++i) {
        const uint32_t entry = uint32_t(matrix[i]);
        if ((entry & 0xFF) != uint32_t(kKeyKindMacro))
            continue;
        const int id = int((entry >> 8) & 0xFF);
        if (id < 1 || id > kMacroCount) {
            Trace("Wrong macro buffer id, %d", id);
            continue;
        }
        const uint8_t* macro = macros + (id - 1) * kMacroSize;
        Trace("Macro_Data[%d]:", id);
        DumpHex(macro, 64, 32);
        rvl::hid::sleepMs(kWritePauseMs);
        if (!device.SetMacro(id, macro, kMacroSize)) {
            Trace("SetMacro, err=0x%x", unsigned(rvl::hid::lastError()));
            return -1;
        }
    }

    rvl::hid::sleepMs(kWritePauseMs);
    Trace("Matrix_Data:");
    DumpHex(matrix, kKeyMatrixEntries * 4, 32);
    if (!device.SetMatrix(matrix)) {
        Trace("SetMatrix, err=0x%x", unsigned(rvl::hid::lastError()));
        return -1;
    }
    return 0;
}

DEVLIB_EXPORT int IsDeviceOnline(int* online) { return device.IsDeviceOnline(online); }

DEVLIB_EXPORT int GetPower(int* level, int* flag) { return device.GetPower(level, flag); }

DEVLIB_EXPORT bool TestLED(int colour)
{
    for (int repeat = 0;; ++repeat) {
        if (device.TestLED(colour)) {
            Trace("TestLED OK");
            return true;
        }
        Trace("TestLED, SetConfig Failed. m_hCmd=0x%" PRIxPTR ", m_bPlugOut=%d",
              reinterpret_cast<uintptr_t>(device.CommandHandle()), device.PlugOut());
        if (device.PlugOut() != 1 || repeat == kTestLedRepeats)
            return false;
        rvl::hid::sleepMs(kPlugOutPauseMs);
        if (!refound())
            return false;
        Trace("TestLED try again");
    }
}

DEVLIB_EXPORT bool ResetLED(int mode) { return device.ResetLED(mode); }

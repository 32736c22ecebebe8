#pragma once
// The RGB keyboard: its bulk interface (1032-byte feature report 6) and
// command interface (feature report 5), and the memory areas read and written
// through them. A read is a command report naming the area, a 20 ms pause,
// then the bulk report; the payload starts at offset 8.
//
// mutex_ (recursive: a transfer that meets an unplugged keyboard closes the
// handles under it) guards both handles and the hardware ids, and covers one
// transfer at a time, not a command and its response.
#include "libs/common/find_hid_interface.h"

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int kProfileSize = 136;
constexpr int kRgbTabSize = 420;         // 20 modes x 7 colours x 3 bytes
constexpr int kLedMatrixSize = 2048;     // 5 colour slots of 378 bytes, then 158 unused
constexpr int kKeyMatrixSize = 1024;     // 256 device key entries of 4 bytes
constexpr int kMacroAreaSize = 4096;     // four pages of 1024
constexpr int kBulkPageSize = 1024;

constexpr uint8_t kBulkReportId = 0x06;
constexpr int kBulkReportSize = 1032;
constexpr int kBulkPayloadOffset = 8;
constexpr uint8_t kKeyboardCmdReportId = 0x05;

// One memory area: its commands and address.
struct MemoryArea {
    uint8_t writeCommand;
    uint8_t readCommand;  // 0: never read
    uint8_t address;
    uint8_t sizeByte;     // byte 4 of a write: 0x40, 0x00 for the profile
};

namespace area {
constexpr MemoryArea kProfile{0x03, 0x83, 0xB6, 0x00};
constexpr MemoryArea kRgbTab{0x08, 0x88, 0xB8, 0x40};
constexpr MemoryArea kLedMatrixLow{0x09, 0x89, 0xBC, 0x40};
constexpr MemoryArea kLedMatrixHigh{0x09, 0x89, 0xC0, 0x40};
constexpr MemoryArea kKeyMatrix{0x04, 0x84, 0xD4, 0x40};
constexpr uint8_t kMacroWriteCommand = 0x05;
constexpr uint8_t kMacroPages[4] = {0xDC, 0xE0, 0xE4, 0xE8};
}  // namespace area

class CDrvVexaRGB {
public:
    CDrvVexaRGB();
    virtual ~CDrvVexaRGB();
    CDrvVexaRGB(const CDrvVexaRGB&) = delete;
    CDrvVexaRGB& operator=(const CDrvVexaRGB&) = delete;

    void SetHardwareInfo(uint16_t vendorId, uint16_t productId);
    void SetOpenArgument(int argument) { openArgument_ = argument; }

    // Opens both interfaces anew: 1 when both are open, 0 otherwise.
    int FindDev();
    void ClearHandle();

    // One feature report of id and count bytes on the handle, three tries
    // 100 ms apart; a keyboard that went away closes both handles.
    bool SendCommand(uint8_t reportId, int byteCount, HidHandle CDrvVexaRGB::*handle, const uint8_t* bytes);
    // The bulk report read: report bytes 1..1031 into out.
    bool GendCommand(uint8_t* out);
    // One bulk report written: command, address, size byte, payload.
    bool SendBulk(uint8_t command, uint8_t address, uint8_t sizeByte, const uint8_t* payload, int length);

    bool SetPassword(const uint8_t code[4]);
    bool GetProfile(uint8_t* profile);
    bool SetProfile(const uint8_t* profile);
    bool GetLedRgbTab(uint8_t* table);
    bool SetLedRgbTab(const uint8_t* table);
    bool GetLedMatrix(uint8_t* matrix);
    bool SetLedMatrix(const uint8_t* matrix);
    bool GetKeyMatrix(uint8_t* matrix);
    bool SetKeyMatrix(const uint8_t* matrix);
    bool WriteMacroPage(uint8_t address, const uint8_t* page);

    int PlugOut() const { return m_bPlugOut.load(); }

private:
    // Command report naming the area, the pause, the bulk read; the echo of
    // the read command is checked when asked for.
    bool ReadArea(uint8_t readCommand, uint8_t address, bool checkEcho, uint8_t* out, int length);
    template <typename Transfer>
    bool Retry(const char* failureText, Transfer transfer);

    static int IsBulkInterface(HidHandle handle, int inputLength, int outputLength, int featureLength);
    static int IsCommandInterface(HidHandle handle, int inputLength, int outputLength, int featureLength);

    std::recursive_mutex mutex_;
    HidHandle m_hDevice = nullptr;
    HidHandle m_hCmd = nullptr;
    int openArgument_ = 0;  // stored; nothing reads it
    uint16_t vendorId_ = 0;
    uint16_t productId_ = 0;
    std::atomic<int> m_bPlugOut{0};
};

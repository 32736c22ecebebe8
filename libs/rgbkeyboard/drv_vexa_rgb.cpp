#include "libs/rgbkeyboard/drv_vexa_rgb.h"

#include "libs/common/feature_echo.h"
#include "libs/common/trace.h"
#include "libs/common/transfer_tries.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned kRetryPauseMs = 100;
constexpr unsigned kReadPauseMs = 20;
constexpr unsigned kWritePauseMs = 30;
constexpr int kBulkFeatureLength = 1032;
constexpr int kCommandFeatureLength = 6;
constexpr int kCommandBytes = 6;  // after the report id: command, address, four 0 bytes

uintptr_t handleValue(HidHandle handle) { return reinterpret_cast<uintptr_t>(handle); }

}  // namespace

CDrvVexaRGB::CDrvVexaRGB() = default;

CDrvVexaRGB::~CDrvVexaRGB() { ClearHandle(); }

void CDrvVexaRGB::SetHardwareInfo(uint16_t vendorId, uint16_t productId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    vendorId_ = vendorId;
    productId_ = productId;
}

int CDrvVexaRGB::IsBulkInterface(HidHandle, int, int, int featureLength)
{
    return featureLength == kBulkFeatureLength;
}

int CDrvVexaRGB::IsCommandInterface(HidHandle, int, int, int featureLength)
{
    return featureLength == kCommandFeatureLength;
}

void CDrvVexaRGB::ClearHandle()
{
    Trace("CDrvVexaRGB::ClearHandle");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    rvl::hid::close(m_hDevice);
    rvl::hid::close(m_hCmd);
    m_hDevice = nullptr;
    m_hCmd = nullptr;
}

int CDrvVexaRGB::FindDev()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ClearHandle();
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "VID_%04X&PID_%04X", unsigned(vendorId_), unsigned(productId_));
    Trace("CDrvVexaRGB: looking for %s", pattern);
    m_hDevice = FindHidInterface(pattern, &IsBulkInterface, TraceLevel() != 0);
    m_hCmd = FindHidInterface(pattern, &IsCommandInterface, 0);
    Trace("m_hDevice=0x%" PRIxPTR ", m_hCmd=0x%" PRIxPTR, handleValue(m_hDevice), handleValue(m_hCmd));
    if (m_hDevice && m_hCmd) {
        m_bPlugOut = 0;
        return 1;
    }
    ClearHandle();
    return 0;
}

template <typename Transfer>
bool CDrvVexaRGB::Retry(const char* failureText, Transfer transfer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_bPlugOut = 0;
    if (TryTransfer(failureText, kRetryPauseMs, transfer))
        return true;
    if (rvl::hid::lastError() == rvl::hid::kErrorDeviceNotConnected) {
        ClearHandle();
        m_bPlugOut = 1;
        rvl::hid::setLastError(rvl::hid::kErrorDeviceNotConnected);
    }
    return false;
}

bool CDrvVexaRGB::SendCommand(uint8_t reportId, int byteCount, HidHandle CDrvVexaRGB::*handle, const uint8_t* bytes)
{
    uint8_t report[kBulkReportSize] = {reportId};
    const int count = std::clamp(byteCount, 0, kBulkReportSize - 1);
    std::memcpy(report + 1, bytes, size_t(count));
    return Retry("CDrvVexaRGB::SendCommand err=%d",
                 [&] { return rvl::hid::setFeature(this->*handle, report, size_t(count) + 1); });
}

bool CDrvVexaRGB::GendCommand(uint8_t* out)
{
    uint8_t report[kBulkReportSize];
    size_t answered = 0;
    const bool done = Retry("CDrvVexaRGB::GendCommand err=%d",
                            [&] { return ReadFeature(m_hDevice, kBulkReportId, report, sizeof report, &answered); });
    // Every area read goes back to the keyboard: only a whole answer will do.
    if (!done || !CheckEcho(report, answered, kBulkReportId, sizeof report))
        return false;
    std::memcpy(out, report + 1, kBulkReportSize - 1);
    return true;
}

bool CDrvVexaRGB::SendBulk(uint8_t command, uint8_t address, uint8_t sizeByte, const uint8_t* payload, int length)
{
    uint8_t bytes[kBulkReportSize - 1] = {command, address, 0x00, sizeByte};
    std::memcpy(bytes + kBulkPayloadOffset - 1, payload, size_t(std::clamp(length, 0, kBulkPageSize)));
    return SendCommand(kBulkReportId, sizeof bytes, &CDrvVexaRGB::m_hDevice, bytes);
}

bool CDrvVexaRGB::ReadArea(uint8_t readCommand, uint8_t address, bool checkEcho, uint8_t* out, int length)
{
    const uint8_t command[kCommandBytes] = {readCommand, address, 0, 0, 0, 0};
    if (!SendCommand(kKeyboardCmdReportId, kCommandBytes, &CDrvVexaRGB::m_hCmd, command))
        return false;
    rvl::hid::sleepMs(kReadPauseMs);
    uint8_t answer[kBulkReportSize - 1];
    if (!GendCommand(answer))
        return false;
    if (checkEcho && answer[0] != readCommand) {
        rvl::hid::setLastError(kErrorInvalidData);
        return false;
    }
    std::memcpy(out, answer + kBulkPayloadOffset - 1, size_t(length));
    return true;
}

bool CDrvVexaRGB::SetPassword(const uint8_t code[4])
{
    const uint8_t bytes[8] = {0x01, code[0], code[1], code[2], code[3], 0, 0, 0};
    return SendCommand(kKeyboardCmdReportId, sizeof bytes, &CDrvVexaRGB::m_hCmd, bytes);
}

bool CDrvVexaRGB::GetProfile(uint8_t* profile)
{
    return ReadArea(area::kProfile.readCommand, area::kProfile.address, true, profile, kProfileSize);
}

bool CDrvVexaRGB::SetProfile(const uint8_t* profile)
{
    return SendBulk(area::kProfile.writeCommand, area::kProfile.address, area::kProfile.sizeByte, profile,
                    kProfileSize);
}

bool CDrvVexaRGB::GetLedRgbTab(uint8_t* table)
{
    return ReadArea(area::kRgbTab.readCommand, area::kRgbTab.address, false, table, kRgbTabSize);
}

bool CDrvVexaRGB::SetLedRgbTab(const uint8_t* table)
{
    return SendBulk(area::kRgbTab.writeCommand, area::kRgbTab.address, area::kRgbTab.sizeByte, table, kRgbTabSize);
}

bool CDrvVexaRGB::GetLedMatrix(uint8_t* matrix)
{
    if (!ReadArea(area::kLedMatrixLow.readCommand, area::kLedMatrixLow.address, true, matrix, kBulkPageSize))
        return false;
    rvl::hid::sleepMs(kReadPauseMs);
    return ReadArea(area::kLedMatrixHigh.readCommand, area::kLedMatrixHigh.address, true, matrix + kBulkPageSize,
                    kBulkPageSize);
}

bool CDrvVexaRGB::SetLedMatrix(const uint8_t* matrix)
{
    if (!SendBulk(area::kLedMatrixLow.writeCommand, area::kLedMatrixLow.address, area::kLedMatrixLow.sizeByte, matrix,
                  kBulkPageSize))
        return false;
    rvl::hid::sleepMs(kWritePauseMs);
    return SendBulk(area::kLedMatrixHigh.writeCommand, area::kLedMatrixHigh.address, area::kLedMatrixHigh.sizeByte,
                    matrix + kBulkPageSize, kBulkPageSize);
}

bool CDrvVexaRGB::GetKeyMatrix(uint8_t* matrix)
{
    return ReadArea(area::kKeyMatrix.readCommand, area::kKeyMatrix.address, false, matrix, kKeyMatrixSize);
}

bool CDrvVexaRGB::SetKeyMatrix(const uint8_t* matrix)
{
    return SendBulk(area::kKeyMatrix.writeCommand, area::kKeyMatrix.address, area::kKeyMatrix.sizeByte, matrix,
                    kKeyMatrixSize);
}

bool CDrvVexaRGB::WriteMacroPage(uint8_t address, const uint8_t* page)
{
    return SendBulk(area::kMacroWriteCommand, address, 0x40, page, kBulkPageSize);
}

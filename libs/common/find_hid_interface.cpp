#include "libs/common/find_hid_interface.h"

#include "libs/common/trace.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

namespace {

#if DEVLIB_KEYBOARD_FORM
// CreateFileW's share mode read | write and FILE_FLAG_OVERLAPPED, as the
// keyboard library's lookup trace shows them.
constexpr unsigned kShareReadWrite = 3;
constexpr unsigned kFlagOverlapped = 0x40000000u;
#endif

char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool ContainsIgnoringCase(const std::string& text, const char* pattern)
{
    const size_t length = pattern ? std::strlen(pattern) : 0;
    const auto found = std::search(text.begin(), text.end(), pattern, pattern + length,
                                   [](char a, char b) { return lower(a) == lower(b); });
    return length == 0 || found != text.end();
}

HidHandle OpenHidInterface(const rvl::hid::InterfaceInfo& interface, const char* pattern, LengthFilter filter,
                           uint32_t mode)
{
#if DEVLIB_KEYBOARD_FORM
    const bool traced = mode != 0;
    const uint32_t access = 0;
    if (traced)
        rvl::hid::debugOutput(interface.path.c_str());
#else
    const uint32_t access = mode;
#endif
    if (pattern && *pattern && !ContainsIgnoringCase(interface.path, pattern))
        return nullptr;

    HidHandle handle = rvl::hid::open(interface.path, access);
#if DEVLIB_KEYBOARD_FORM
    if (traced) {
        TraceDebugger("0x%" PRIxPTR " = CreateFile:(%s, dwDesiredAccess=0x%x, dwShareMode=0x%x, 0, OPEN_EXISTING, 0x%x, 0)",
                      reinterpret_cast<uintptr_t>(handle), interface.path.c_str(), unsigned(access), kShareReadWrite,
                      kFlagOverlapped);
        if (!handle)
            TraceDebugger("    Create File Error: %d!\n", int(rvl::hid::lastError()));
    }
#endif
    if (!handle)
        return nullptr;

    rvl::hid::InterfaceInfo caps;
    if (rvl::hid::capabilities(handle, &caps)) {
#if DEVLIB_KEYBOARD_FORM
        if (traced)
            TraceDebugger("    UsagePage=0x%x, Usage=0x%x, InputLength=%d, OutputLength=%d, FeatureLength=%d",
                          unsigned(caps.usagePage), unsigned(caps.usage), int(caps.inputReportLength),
                          int(caps.outputReportLength), int(caps.featureReportLength));
#endif
        if (caps.usagePage == kVendorUsagePage && caps.usage == kVendorUsage &&
            (!filter || filter(handle, caps.inputReportLength, caps.outputReportLength, caps.featureReportLength)))
            return handle;
    }
    rvl::hid::close(handle);
    return nullptr;
}

HidHandle FindHidInterface(const char* pattern, LengthFilter filter, uint32_t mode)
{
    for (const rvl::hid::InterfaceInfo& interface : rvl::hid::enumerate())
        if (HidHandle handle = OpenHidInterface(interface, pattern, filter, mode))
            return handle;
    return nullptr;
}

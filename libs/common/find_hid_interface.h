#pragma once
// Finds and opens one vendor interface of a device: the first present HID
// interface whose path contains the pattern (letter case ignored), whose
// top-level collection has usage page 0xFF00 and usage 1, and which the
// library's length filter accepts.
//
// The mode argument is the desired access of the open in the mouse library's
// copy (0 for query-only handles) and a trace switch in the keyboard library's
// copy (DEVLIB_KEYBOARD_FORM), which always opens with access 0.
#include "platform/hid/hid_port.h"

#include <cstdint>
#include <string>

using HidHandle = rvl::hid::Device*;

// Not 0 accepts the interface: (handle, input, output and feature report byte
// lengths, the report-id byte counted).
using LengthFilter = int (*)(HidHandle handle, int inputLength, int outputLength, int featureLength);

constexpr uint16_t kVendorUsagePage = 0xFF00;
constexpr uint16_t kVendorUsage = 1;

// The open handle, or null when no interface qualifies.
HidHandle FindHidInterface(const char* pattern, LengthFilter filter, uint32_t mode);

// One interface of the search: its open handle when it qualifies, else null
// (a handle opened for the test is closed again).
HidHandle OpenHidInterface(const rvl::hid::InterfaceInfo& interface, const char* pattern, LengthFilter filter,
                           uint32_t mode);

// StrStrIW's test: text contains pattern, ASCII letters compared without
// regard to case; an empty pattern is found in every text.
bool ContainsIgnoringCase(const std::string& text, const char* pattern);

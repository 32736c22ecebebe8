#pragma once
// Classification of a filled device table into device records: the ordered
// interface patterns and rules of the scan. DeviceFunctions::scanDevices
// pauses, asks the library for the table and hands it here.
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_table.h"

#include <functional>

// The profile count filed in the record of every device the families'
// devices report (their "ProfileCount").
constexpr int kFamilyProfileCount = 4;

// The records of the table's entries (at most 127), each filed under its
// device key; a later record replaces an earlier one whose key is equal
// without regard to letter case. initKeyboard and initMouse are called only
// for a path that matches their interface's pattern.
//
// Reads and sets the process-wide auxiliary interface flag: callers hold the
// scan lock (DeviceFunctions::scanDevices does).
DeviceMap scanDeviceTable(const DeviceTable& table, const std::function<bool()>& initKeyboard,
                          const std::function<bool()>& initMouse);

// Set once a scan listed the family device "BXU-ZDC-V1.2.0"; nothing clears it
// while the program runs. The reset is for tests.
bool auxiliaryInterfaceFlag();
void resetAuxiliaryInterfaceFlag();
// Set from a device status report (device_data_handler::sendDeviceStatus).
void setAuxiliaryInterfaceFlag(bool on);

#pragma once
// The device table that dcDevices fills and the usage filter handed with it.
// Readers never look past a field: a text without NUL ends at its width.
#include "platform/tarnlink/tarnlink.h"

#include <QString>

#include <vector>

class DeviceTable {
public:
    // All bytes 0: no entries.
    DeviceTable();

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    static constexpr int size() { return rvl::kDeviceTableSize; }

    // The entry count as read: the stored count, cut to the 127 that fit.
    int count() const;

    // Fields of entry i (0 <= i < 127).
    QString bluetoothVersion(int i) const;
    QString firmwareId(int i) const;   // offsets 40..53
    QString lastVersion(int i) const;  // offsets 55..56
    QString serial(int i) const;
    int battery(int i) const;
    int connectStatus(int i) const;
    QString devicePath(int i) const;

private:
    const unsigned char* entry(int i) const;

    std::vector<unsigned char> bytes_;
};

// The filter the scan hands to dcDevices: (1, 0xFFA0), (1, 0xFFAA), rest 0.
struct UsageFilter {
    unsigned char bytes[rvl::kUsageFilterSize] = {};
    UsageFilter();
};

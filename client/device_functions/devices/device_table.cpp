#include "device_functions/devices/device_table.h"

#include <algorithm>

using namespace rvl;

namespace {

QString fieldText(const unsigned char* at, int size)
{
    const int length = int(std::find(at, at + size, 0) - at);
    return QString::fromLatin1(reinterpret_cast<const char*>(at), length);
}

}  // namespace

DeviceTable::DeviceTable() : bytes_(kDeviceTableSize, 0) {}

int DeviceTable::count() const { return std::min(bytes_[0] | (bytes_[1] << 8), kDeviceTableEntries); }

const unsigned char* DeviceTable::entry(int i) const
{
    return bytes_.data() + kDeviceTableHeaderSize + i * kDeviceTableEntrySize;
}

QString DeviceTable::bluetoothVersion(int i) const
{
    return fieldText(entry(i) + kEntryBluetoothOffset, kEntryBluetoothSize);
}

QString DeviceTable::firmwareId(int i) const { return fieldText(entry(i) + kEntryFirmwareOffset, kEntryFirmwareSize); }

QString DeviceTable::lastVersion(int i) const
{
    return fieldText(entry(i) + kEntryLastVersionOffset, kEntryLastVersionSize);
}

QString DeviceTable::serial(int i) const { return fieldText(entry(i) + kEntrySerialOffset, kEntrySerialSize); }

int DeviceTable::battery(int i) const { return entry(i)[kEntryBatteryOffset]; }

int DeviceTable::connectStatus(int i) const { return entry(i)[kEntryStatusOffset]; }

QString DeviceTable::devicePath(int i) const
{
    const unsigned char* at = entry(i) + kEntryPathOffset;
    QString path;
    for (int unit = 0; unit < kEntryPathSize / 2; ++unit) {
        const char16_t c = char16_t(at[2 * unit] | (at[2 * unit + 1] << 8));
        if (c == 0)
            break;
        path.append(QChar(c));
    }
    return path;
}

UsageFilter::UsageFilter()
{
    const unsigned pairs[][2] = {{1, 0xFFA0}, {1, 0xFFAA}};
    for (int i = 0; i < 2; ++i)
        for (int half = 0; half < 2; ++half) {
            bytes[4 * i + 2 * half] = pairs[i][half] & 0xFF;
            bytes[4 * i + 2 * half + 1] = (pairs[i][half] >> 8) & 0xFF;
        }
}

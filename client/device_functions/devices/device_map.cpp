#include "device_functions/devices/device_map.h"

#include <QMutexLocker>

#include <atomic>

QJsonObject device_map::lookup(const QString& key) const
{
    QMutexLocker lock(&deviceMapLock);
    for (auto it = deviceMap.cbegin(); it != deviceMap.cend(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QJsonObject();
}

DeviceMap device_map::copy() const
{
    QMutexLocker lock(&deviceMapLock);
    return deviceMap;
}

void device_map::replace(const DeviceMap& newMap)
{
    DeviceMap swapped = newMap;
    {
        QMutexLocker lock(&deviceMapLock);
        deviceMap.swap(swapped);
    }
    // the old map is released here, outside the lock
}

namespace {
std::atomic<device_map*> active{nullptr};
}

void setActiveDeviceMap(device_map* map) { active.store(map); }
device_map* activeDeviceMap() { return active.load(); }

QJsonObject lookupDevice(const QString& key)
{
    device_map* map = active.load();
    return map ? map->lookup(key) : QJsonObject();
}

DeviceMap copyDeviceMap()
{
    device_map* map = active.load();
    return map ? map->copy() : DeviceMap();
}

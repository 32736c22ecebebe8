#pragma once
// The one list of attached devices: device key -> DeviceRecord, ordered by key
// (case-sensitive, code unit by code unit), never two keys equal without
// regard to letter case.
//
// The main window owns the map; the device engine reaches it through the
// active map, so that the engine runs (and finds nothing) before the window
// exists and after it is gone. Tests install a map of their own.
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>

using DeviceMap = QMap<QString, QJsonObject>;

class device_map {
public:
    // The record of the first key that equals key without regard to letter
    // case, copied under the lock; an empty object when there is none.
    QJsonObject lookup(const QString& key) const;
    // A copy of the whole map.
    DeviceMap copy() const;
    // Replaces the whole map in one step: readers see the old map or the new.
    void replace(const DeviceMap& newMap);

private:
    mutable QMutex deviceMapLock;  // guards deviceMap; held for one look-up, copy or swap only
    DeviceMap deviceMap;
};

// The map that look-ups go to, or null (then every look-up finds nothing).
// Set by the main window when it is built and cleared when it goes.
void setActiveDeviceMap(device_map* map);
device_map* activeDeviceMap();

// Look-up and copy through the active map.
QJsonObject lookupDevice(const QString& key);
DeviceMap copyDeviceMap();

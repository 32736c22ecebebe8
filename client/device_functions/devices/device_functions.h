#pragma once
// Single operations on one attached device named by its device key: the
// device's record is looked up in the active device map (letter case ignored,
// copied under the map's lock, which is released before any library call),
// PacketTexts become bytes, and the library is called through the binding.
//
// Keeps no state between operations, so a replaced device map counts from the
// next operation on; instances may be shared between threads. Index and length
// texts are read as decimal (not a number: 0); the index reaches the library
// as its low 8 bits.
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/devices_handler.h"

#include <QString>

class hidSession;
class kb_handler;
class ms_handler;

class DeviceFunctions : public devices_handler {
public:
    // Loads the library now, creates the hidapi holder and logs its version
    // banner. The holder lives until the process ends.
    DeviceFunctions();
    // Deletes the keyboard and mouse bindings: the one that opened its device
    // last closes it, which ends the mouse library's notify thread; the
    // libraries stay loaded until the process ends.
    ~DeviceFunctions() override;

    // Packet writes: false without a call when the key names no device, when
    // the item count differs from length or when length is above 2048.
    bool writeProperty(const QString& deviceKey, const QString& index, const QString& packet, const QString& length);
    bool writePropertyForVdr(const QString& deviceKey, const QString& index, const QString& packet,
                             const QString& length);
    bool writeHfdData(const QString& deviceKey, const QString& index, const QString& packet, const QString& length);
    // Starts or ends a block transfer: only item 0 is converted (into byte 0);
    // length goes to the library unchecked but held to 0..2048 (the buffer).
    bool writeStartTr(const QString& deviceKey, const QString& index, const QString& packet, const QString& length);
    // 2048 bytes of 0 through dcWriteProperty; refused above 2048. An unknown
    // key still calls the library, with an empty path.
    bool clearProperty(const QString& deviceKey, int index, int length);
    // Read-back text of length bytes from byte 8 (at most 2040); "" for an
    // unknown key or a length of 0 or less. answered, when given, tells
    // whether the device was read: false for an unknown key and for a read
    // the library did not carry out, whose text is no value of the device's.
    QString readProperty(const QString& deviceKey, int index, int length, bool* answered = nullptr);
    // Read-back text of length bytes from byte 0 (at most 2048).
    QString readHfdData(const QString& deviceKey, int index, int length);
    // True when the length bytes from byte 8 (at most 2040) read as 0, or
    // length is 0 or less. An unknown key still calls the library.
    bool propertyIsEmpty(const QString& deviceKey, int index, int length);
    // Reset(path, 2, 0); false without a call for an unknown key.
    bool resetDevice(const QString& deviceKey);
    // dcNotifyDevice(path, data, 2); always false.
    bool notifyDevice(const QString& deviceKey, unsigned char* data);

    hidSession* hid() const { return hidSession_; }

    // The attached devices, found afresh after a 1000 ms pause; one scan runs
    // at a time in the process (device_scan.cpp).
    DeviceMap scanDevices();
    // The keyboard and mouse library bindings this object owns (the
    // constructor creates them; null counts as a library that cannot open).
    kb_handler* keyboard() const { return kbHandler_; }
    ms_handler* mouse() const { return msHandler_; }

private:
    using Writer = bool (devices_handler::*)(const QString&, const unsigned char*, int, int);
    bool writePacket(Writer writer, const QString& deviceKey, const QString& index, const QString& packet,
                     const QString& length);

    hidSession* hidSession_;
    kb_handler* kbHandler_ = nullptr;
    ms_handler* msHandler_ = nullptr;
};

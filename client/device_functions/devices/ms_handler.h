#pragma once
// Binding of the 2.4 GHz wireless mouse library (libQuarnel.so) and the
// engine's calls into it: the profile block built from a MouseConfig (light
// colour, light mode, DPI levels) and the key matrix.
//
// The mouse takes its key matrix only whole, so the binding keeps the matrix
// it last wrote: it starts from the factory functions of the mouse's template
// and each key assignment changes its one entry, leaving what the other keys
// were given as it was.
//
// Locks: mouseLock guards the entries and the kept key matrix and is held by
// each operation from building its record to the library's return, so no two
// calls enter the library through this binding at once. The scan and the
// appliers use the one binding of the main window's DeviceFunctions.
// mouseLock is taken inside an applier run (after the apply lock) and never
// together with the device map lock or the device access library's lock.
//
// An operation whose entry is missing makes no call, logs why and answers
// false.
#include "device_functions/devices/device_library.h"
#include "libs/mouse24g/mouse_config.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

class ms_handler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLibraryFileName = "libQuarnel.so";
    static constexpr uint16_t kVendorId = 0x258A;
    static constexpr uint16_t kProductId0 = 0x002E;
    static constexpr uint16_t kProductId1 = 0x002F;
    // The mouse's sensor, which picks the DPI conversion.
    static constexpr int32_t kSensorCode = 0x3335;
    // The key matrix the binding builds; the mouse takes its first 20 entries.
    static constexpr int kKeyEntries = 132;
    static constexpr int kMouseKeys = kKeyMatrixEntries;

    explicit ms_handler(QObject* parent = nullptr) : QObject(parent) {}
    // Closes the mouse and stops the library's notify thread (UnInitDevice)
    // when this binding was the last to open it; the library stays loaded.
    ~ms_handler() override;

    // The record every write starts from.
    static MouseConfig defaultMouseConfig();
    // Colours the default record gives LED mode code i.
    static int ledModeColourCount(int modeCode);
    // The sensor's DPI code for a resolution, -1 when the sensor has none.
    static int sensorDpiIndex(int32_t sensorCode, int dpi);
    int sensorDpiIndex(int dpi) const { return sensorDpiIndex(sensorCode_, dpi); }

    // Loads the library (once) and looks its entries up again; true when
    // InitDevice, UnInitDevice, SetKeyMatrix and SetHardwareInfo are there.
    bool loadMouseDll();
    // loadMouseDll, then SetHardwareInfo(0x258A, 0x002E, 0x002F, sensor,
    // null) and InitDevice(main window handle); true when InitDevice
    // answered other than 0. Each call looks the mouse up anew.
    bool initMouse();

    // The matrix entry of one key function (type word and its PacketText):
    // MOUSE, KEYBOARD/HOTKEY, MEDIA and MACRO have one; any other type is 0.
    static int32_t keyMatrixEntry(const QString& type, const QString& value);
    // The matrix the key assignments start from: the factory entry of each
    // key. Only the first call counts; later ones keep what the keys were
    // given since.
    void startKeyMatrix(const std::vector<int32_t>& factory);
    // One key of the matrix (type word and its key-function PacketText)
    // changed in the kept matrix, which goes whole; the other keys keep their
    // entries. An empty value, or a key index the mouse does not have
    // (0..19), sends nothing. A matrix the mouse did not take is not kept.
    bool applyKeyMatrix(const QString& type, int keyIndex, const QString& value);
    // The key's factory entry back into the kept matrix, written whole.
    bool restoreFactoryKey(int keyIndex);
    // The levels of a configuration's dpi element ("current", "count", and
    // up to ten children with "x" and "y").
    bool applyDpiConfig(pugi::xml_node dpi);
    // One colour for every LED mode (bytes x, z, y) and the DPI levels
    // (bytes z, x, y), with mode slot 0..9 active.
    bool applyLightColor(int slot, uint8_t x, uint8_t y, uint8_t z);
    // Mode slot 0..9 active, with that mode's parameter b.
    bool applyLightMode(int slot, int b);

private:
    using SetDebugFn = void (*)(int);
    using InitDeviceFn = int (*)(uintptr_t);
    using UnInitDeviceFn = int (*)();
    using SetKeyMatrixFn = int (*)(int32_t*, const uint8_t*);
    using SetConfigFn = int (*)(const MouseConfig*);
    using IsDeviceOnlineFn = int (*)(int*);
    using GetPowerFn = int (*)(int*, int*);
    using SetHardwareInfoFn = void (*)(uint16_t, uint16_t, uint16_t, uint32_t, const uint8_t*);

    bool loadLocked();
    // Writes the kept matrix with keyIndex's entry changed to entry; keeps it
    // when the mouse took it.
    bool writeKeyMatrixLocked(int keyIndex, int32_t entry);
    // SetConfig of the record; true when the library wrote it.
    bool writeConfig(const MouseConfig& config, const char* what);

    const int32_t sensorCode_ = kSensorCode;
    QMutex mouseLock;  // guards library_ and the entries
    device_library library_;
    SetDebugFn SetDebug = nullptr;
    InitDeviceFn InitDevice = nullptr;
    UnInitDeviceFn UnInitDevice = nullptr;
    SetKeyMatrixFn SetKeyMatrix = nullptr;
    SetConfigFn SetConfig = nullptr;
    IsDeviceOnlineFn IsDeviceOnline = nullptr;
    GetPowerFn GetPower = nullptr;
    SetHardwareInfoFn SetHardwareInfo = nullptr;
    void* GetFwVersion = nullptr;  // not exported by the library: stays null
    // The matrix the mouse holds as far as this binding wrote it, and the
    // factory one it started from; empty until startKeyMatrix.
    std::vector<int32_t> keyMatrix_;
    std::vector<int32_t> factoryMatrix_;
};

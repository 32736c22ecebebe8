#include "device_functions/devices/ms_handler.h"

#include "common/log_ring.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/keys/packet_text.h"
#include "platform/sleep.h"

#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The binding whose InitDevice opened the mouse last: only it closes the
// mouse again. The library's device is one for the process, whichever binding
// opened it.
std::atomic<const ms_handler*> mouseOpener{nullptr};

template <typename F>
F present(F entry, const char* name)
{
    if (!entry)
        logPrintf("Wireless mouse library: no entry %s, nothing sent\n", name);
    return entry;
}

void putColour(uint8_t* colour, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        colour[i] = uint8_t(value >> (8 * i));
}

int decimal(const char* text) { return QString::fromUtf8(text).toInt(nullptr, 10); }

// Items of a key function, read as the hexadecimal bytes they are.
int hexByte(const QStringList& items, int i) { return parseHexLong32(items.value(i)) & 0xFF; }

}  // namespace

ms_handler::~ms_handler()
{
    QMutexLocker lock(&mouseLock);
    const ms_handler* self = this;
    if (!mouseOpener.compare_exchange_strong(self, nullptr))
        return;
    // Ends the notify thread before the window it posts to goes.
    if (UnInitDevice)
        UnInitDevice();
}

MouseConfig ms_handler::defaultMouseConfig()
{
    static const uint32_t ledColours[kLedColours] = {0xFF0000, 0x00FF00, 0xFF0000, 0xFF00FF,
                                                     0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x0080FF};
    static const int levelDpi[4] = {1200, 2000, 4000, 5000};
    static const uint32_t levelColours[4] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF};
    MouseConfig config;
    std::memset(&config, 0, sizeof config);
    config.activeMode = 2;
    for (int i = 0; i < kLedModeSlots; ++i) {
        LedModeRecord& mode = config.ledModes[i];
        mode.modeCode = i;
        mode.parameterA = 3;
        mode.parameterB = 4;
        mode.parameterC = 0;
        for (int c = 0; c < kLedColours; ++c)
            putColour(mode.colours[c], ledColours[c]);
        mode.colourCount = ledModeColourCount(i);
    }
    config.currentLevel = 1;
    for (int level = 0; level < 4; ++level) {
        config.dpiLevels[level].xCode = config.dpiLevels[level].yCode = sensorDpiIndex(kSensorCode, levelDpi[level]);
        putColour(config.dpiLevels[level].colour, levelColours[level]);
    }
    config.levelCount = 4;
    config.separateXY = 0;
    config.reportRate = 0x500;
    return config;
}

int ms_handler::ledModeColourCount(int modeCode)
{
    switch (modeCode) {
    case 2: return 1;
    case 3: return 7;
    case 6: return 7;
    case 7: return 2;
    default: return modeCode;
    }
}

int ms_handler::sensorDpiIndex(int32_t sensorCode, int dpi)
{
    switch (sensorCode) {
    case 0x3335:
        return dpi >= 100 && dpi <= 16000 ? dpi / 100 - 1 : -1;
    case 0x3104:
        // 250, 500, ..., 4000 (step 250), then 4500, ..., 8000 (step 500): codes 1..24.
        if (dpi >= 250 && dpi <= 4000 && dpi % 250 == 0)
            return dpi / 250;
        if (dpi > 4000 && dpi <= 8000 && dpi % 500 == 0)
            return 16 + (dpi - 4000) / 500;
        return -1;
    case 0x3389:
        if (dpi >= 100 && dpi <= 16000 && dpi % 100 == 0)
            return dpi / 100;
        if (dpi >= 17000 && dpi <= 26000 && dpi % 1000 == 0)
            return 160 + (dpi - 16000) / 1000;
        return -1;
    case 0x3360:
        return dpi >= 400 && dpi <= 12000 && dpi % 100 == 0 ? dpi / 100 - 1 : -1;
    default:
        return -1;
    }
}

bool ms_handler::loadLocked()
{
    if (!library_.load(kLibraryFileName))
        return false;
    const device_library& l = library_;
    SetDebug = reinterpret_cast<SetDebugFn>(l.entry("SetDebug"));
    InitDevice = reinterpret_cast<InitDeviceFn>(l.entry("InitDevice"));
    UnInitDevice = reinterpret_cast<UnInitDeviceFn>(l.entry("UnInitDevice"));
    SetKeyMatrix = reinterpret_cast<SetKeyMatrixFn>(l.entry("SetKeyMatrix"));
    SetConfig = reinterpret_cast<SetConfigFn>(l.entry("SetConfig"));
    IsDeviceOnline = reinterpret_cast<IsDeviceOnlineFn>(l.entry("IsDeviceOnline"));
    GetPower = reinterpret_cast<GetPowerFn>(l.entry("GetPower"));
    SetHardwareInfo = reinterpret_cast<SetHardwareInfoFn>(l.entry("SetHardwareInfo"));
    GetFwVersion = l.entry("GetFwVersion");
    return InitDevice && UnInitDevice && SetKeyMatrix && SetHardwareInfo;
}

bool ms_handler::loadMouseDll()
{
    QMutexLocker lock(&mouseLock);
    return loadLocked();
}

bool ms_handler::initMouse()
{
    QMutexLocker lock(&mouseLock);
    if (!loadLocked())
        return false;
    SetHardwareInfo(kVendorId, kProductId0, kProductId1, uint32_t(sensorCode_), nullptr);
    const int found = InitDevice(mainWindowHandle());
    mouseOpener = this;
    return found != 0;
}

int32_t ms_handler::keyMatrixEntry(const QString& type, const QString& value)
{
    const QString kind = type.toUpper();
    const QStringList items = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (kind == QLatin1String("MOUSE"))
        return 0x11 | hexByte(items, 1) << 8;
    if (kind == QLatin1String("HOTKEY") || kind == QLatin1String("KEYBOARD"))
        // The items are the key table's codes as a combination packet holds
        // them: hexadecimal ("28" is Enter), like every PacketText item.
        return 0x21 | hexByte(items, 1) << 8 | hexByte(items, 2) << 16;
    if (kind == QLatin1String("MEDIA"))
        return 0x22 | hexByte(items, 1) << 8;
    if (kind == QLatin1String("MACRO"))
        return 0x00010002;
    return 0;
}

void ms_handler::startKeyMatrix(const std::vector<int32_t>& factory)
{
    QMutexLocker lock(&mouseLock);
    if (!factoryMatrix_.empty())
        return;
    factoryMatrix_ = factory;
    factoryMatrix_.resize(kKeyEntries, 0);
    keyMatrix_ = factoryMatrix_;
}

bool ms_handler::applyKeyMatrix(const QString& type, int keyIndex, const QString& value)
{
    if (value.isEmpty())
        return false;
    QMutexLocker lock(&mouseLock);
    return writeKeyMatrixLocked(keyIndex, keyMatrixEntry(type, value));
}

bool ms_handler::restoreFactoryKey(int keyIndex)
{
    QMutexLocker lock(&mouseLock);
    return writeKeyMatrixLocked(keyIndex, keyIndex >= 0 && size_t(keyIndex) < factoryMatrix_.size()
                                              ? factoryMatrix_[size_t(keyIndex)]
                                              : 0);
}

bool ms_handler::writeKeyMatrixLocked(int keyIndex, int32_t entry)
{
    // Only the first 20 entries reach the mouse, all of them at once: a key
    // it does not have would only rewrite the keys it has.
    if (keyIndex < 0 || keyIndex >= kMouseKeys) {
        logPrintf("Wireless mouse: key index %d is no button, nothing sent\n", keyIndex);
        return false;
    }
    if (!present(SetKeyMatrix, "SetKeyMatrix"))
        return false;
    std::vector<int32_t> entries = keyMatrix_;
    entries.resize(kKeyEntries, 0);
    entries[size_t(keyIndex)] = entry;
    std::vector<uint8_t> macros(size_t(kMacroCount) * kMacroSize, 0);
    rvl::sleepMs(40);
    // The library rewrites a media entry into its mask form in place: the
    // kept matrix holds the entries as they were given.
    std::vector<int32_t> sent = entries;
    if (SetKeyMatrix(sent.data(), macros.data()) != 0) {
        logPrintf("Wireless mouse: the key matrix was not written\n");
        return false;
    }
    keyMatrix_ = std::move(entries);
    return true;
}

bool ms_handler::writeConfig(const MouseConfig& config, const char* what)
{
    if (!present(SetConfig, "SetConfig"))
        return false;
    // 1 written; -1 when the profile could not be read or written.
    if (SetConfig(&config) == 1)
        return true;
    logPrintf("Wireless mouse: the %s was not written\n", what);
    return false;
}

bool ms_handler::applyDpiConfig(pugi::xml_node dpi)
{
    QMutexLocker lock(&mouseLock);
    MouseConfig config = defaultMouseConfig();
    config.currentLevel = decimal(dpi.attribute("current").value());
    config.levelCount = decimal(dpi.attribute("count").value());
    int level = 0;
    for (pugi::xml_node child = dpi.first_child(); child && level < kDpiLevelSlots; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        config.dpiLevels[level].xCode = sensorDpiIndex(decimal(child.attribute("x").value()));
        config.dpiLevels[level].yCode = sensorDpiIndex(decimal(child.attribute("y").value()));
        ++level;
    }
    return writeConfig(config, "DPI setting");
}

bool ms_handler::applyLightColor(int slot, uint8_t x, uint8_t y, uint8_t z)
{
    if (slot < 0 || slot >= kLedModeSlots)
        return false;
    QMutexLocker lock(&mouseLock);
    MouseConfig config = defaultMouseConfig();
    config.activeMode = slot;
    const uint32_t led = uint32_t(x) | uint32_t(z) << 8 | uint32_t(y) << 16;
    for (LedModeRecord& mode : config.ledModes) {
        mode.parameterA = 3;
        mode.parameterB = 4;
        for (auto& colour : mode.colours)
            putColour(colour, led);
    }
    static const int levelDpi[4] = {1200, 2000, 4000, 2000};
    const uint32_t levelColour = uint32_t(z) | uint32_t(x) << 8 | uint32_t(y) << 16;
    config.currentLevel = 3;
    config.levelCount = 4;
    for (int level = 0; level < 4; ++level) {
        config.dpiLevels[level].xCode = config.dpiLevels[level].yCode = sensorDpiIndex(levelDpi[level]);
        putColour(config.dpiLevels[level].colour, levelColour);
    }
    return writeConfig(config, "light colour");
}

bool ms_handler::applyLightMode(int slot, int b)
{
    if (slot < 0 || slot >= kLedModeSlots)
        return false;
    QMutexLocker lock(&mouseLock);
    MouseConfig config = defaultMouseConfig();
    config.activeMode = slot;
    config.ledModes[slot].parameterB = b;
    return writeConfig(config, "light mode");
}

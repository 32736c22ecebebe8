#include "device_functions/devices/kb_handler.h"

#include "common/log_ring.h"
#include "device_functions/devices/device_library.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/keys/packet_text.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstring>

namespace {

// The library's entries (cdecl), as it exports them.
using SetDebugFn = void (*)(int);
using InitDeviceFn = int (*)(int);
using UnInitDeviceFn = void (*)();
using SetHardwareInfoFn = void (*)(uint16_t, uint16_t);
using SetLedFn = int (*)(int, int, int, unsigned, uint32_t);
using SetKeyColorFn = int (*)(int, const uint8_t*, const uint8_t*, const uint8_t*);
using SetMacroFn = int (*)(const uint8_t*, unsigned);
using SetKeyFn = int (*)(const uint8_t*, unsigned);
using NewKeyActionFn = int (*)(int, int, int, uint8_t*, int);

struct KeyboardBinding {
    QMutex lock;  // keyboardLock: guards everything below and every call into the library
    device_library library;
    SetDebugFn SetDebug = nullptr;
    InitDeviceFn InitDevice = nullptr;
    UnInitDeviceFn UnInitDevice = nullptr;
    SetHardwareInfoFn SetHardwareInfo = nullptr;
    SetLedFn SetLED = nullptr;
    SetKeyColorFn SetKeyColor = nullptr;
    SetMacroFn SetMacro = nullptr;
    SetKeyFn SetKey = nullptr;
    NewKeyActionFn new_key_action = nullptr;
    // The binding whose InitDevice opened the keyboard last: only it closes
    // the keyboard again, so that dropping another DeviceFunctions leaves the
    // keyboard the scan opened working.
    const kb_handler* opener = nullptr;
};

KeyboardBinding& binding()
{
    static KeyboardBinding state;
    return state;
}

// The entry, or null after logging that the request it serves is not sent.
template <typename F>
F present(F entry, const char* name)
{
    if (!entry)
        logPrintf("RGB keyboard library: no entry %s, nothing sent\n", name);
    return entry;
}

bool loadLocked(KeyboardBinding& b)
{
    if (!b.library.load(kb_handler::kLibraryFileName))
        return false;
    const device_library& l = b.library;
    b.SetDebug = reinterpret_cast<SetDebugFn>(l.entry("SetDebug"));
    b.InitDevice = reinterpret_cast<InitDeviceFn>(l.entry("InitDevice"));
    b.UnInitDevice = reinterpret_cast<UnInitDeviceFn>(l.entry("UnInitDevice"));
    b.SetHardwareInfo = reinterpret_cast<SetHardwareInfoFn>(l.entry("SetHardwareInfo"));
    b.SetLED = reinterpret_cast<SetLedFn>(l.entry("SetLED"));
    b.SetKeyColor = reinterpret_cast<SetKeyColorFn>(l.entry("SetKeyColor"));
    b.SetMacro = reinterpret_cast<SetMacroFn>(l.entry("SetMacro"));
    b.SetKey = reinterpret_cast<SetKeyFn>(l.entry("SetKey"));
    b.new_key_action = reinterpret_cast<NewKeyActionFn>(l.entry("new_key_action"));
    return b.InitDevice && b.UnInitDevice && b.SetHardwareInfo && b.SetLED && b.SetKeyColor && b.SetMacro &&
           b.SetKey && b.new_key_action;
}

int decimal(const QString& item) { return item.toInt(nullptr, 10); }

// Modifier bits of the key entry (bit 0 left Ctrl, 1 left Shift, 2 left
// Alt, 3 left Windows) for a side-neutral modifier's virtual-key code.
int modifierBitsOfVirtualKey(int code)
{
    switch (code) {
    case 16: return 0x02;  // Shift
    case 17: return 0x01;  // Ctrl
    case 18: return 0x04;  // Alt
    case 91: return 0x08;  // Windows
    default: return 0;
    }
}

// The KeyEntry (byte 0 type, 1..3 b1..b3, little-endian) of one assignment.
uint32_t keyEntry(const QString& type, const QString& value)
{
    const QStringList items = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (type == QLatin1String("MOUSE"))
        return uint32_t(parseHexLong32(value));
    if (type == QLatin1String("HOTKEY") || type == QLatin1String("KEYBOARD")) {
        // The key function's two forms (encodeKeyAssignment): a combination
        // 0x02,<modifier mask, hexadecimal>,<key's virtual-key code>,0, whose
        // mask bits are the entry's modifier bits; or one key alone
        // 0x02,<its virtual-key code>,0x00,0, where a side-neutral modifier
        // becomes its modifier bit.
        const int key = decimal(items.value(2)) & 0xFF;
        if (key != 0)
            return uint32_t(key) << 16 | uint32_t(parseHexLong32(items.value(1)) & 0xFF) << 8;
        const int single = decimal(items.value(1));
        if (const int bits = modifierBitsOfVirtualKey(single))
            return uint32_t(bits) << 8;
        return uint32_t(single & 0xFF) << 16;
    }
    if (type == QLatin1String("MEDIA"))
        return uint32_t(parseHexLong32(items.value(1)) & 0xFF) << 16 | 1;
    if (type == QLatin1String("MACRO"))
        return 0x00010002;
    return 0;
}

}  // namespace

kb_handler::~kb_handler()
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (b.opener != this)
        return;
    b.opener = nullptr;
    if (b.UnInitDevice)
        b.UnInitDevice();
}

bool kb_handler::loadKeyboardDll()
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    return loadLocked(b);
}

bool kb_handler::initKeyboard()
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!loadLocked(b))
        return false;
    b.SetHardwareInfo(kVendorId, kProductId);
    // The library keeps the handle and reads nothing from it.
    const int opened = b.InitDevice(int(mainWindowHandle()));
    b.opener = this;
    return opened != 0;
}

bool kb_handler::setKey(const QString& type, int keyIndex, const QString& value)
{
    if (value.isEmpty())
        return false;
    if (keyIndex < 0 || keyIndex >= kKeyEntries) {
        logPrintf("RGB keyboard: key index %d is no key, nothing sent\n", keyIndex);
        return false;
    }
    // Entries of 0 leave their keys as the keyboard has them.
    uint8_t entries[kKeyEntries * 4] = {};
    const uint32_t entry = keyEntry(type.toUpper(), value);
    for (int i = 0; i < 4; ++i)
        entries[keyIndex * 4 + i] = uint8_t(entry >> (8 * i));
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!present(b.SetKey, "SetKey"))
        return false;
    return b.SetKey(entries, sizeof entries) != 0;
}

bool kb_handler::setKeyColor(int slot, const uint8_t* first, const uint8_t* second, const uint8_t* third)
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!present(b.SetKeyColor, "SetKeyColor"))
        return false;
    return b.SetKeyColor(slot, third, first, second) != 0;
}

bool kb_handler::setLed(int mode, int lo, int hi, unsigned on, uint8_t e, uint8_t f, uint8_t g)
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!present(b.SetLED, "SetLED"))
        return false;
    return b.SetLED(mode, lo, hi, on, uint32_t(e) << 16 | uint32_t(g) << 8 | f) != 0;
}

bool kb_handler::setMacro(const uint8_t* area)
{
    // The library gets a copy: it may keep reading its argument during the call.
    uint8_t copy[kMacroAreaSize];
    std::memcpy(copy, area, sizeof copy);
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!present(b.SetMacro, "SetMacro"))
        return false;
    return b.SetMacro(copy, sizeof copy) != 0;
}

int kb_handler::newKeyAction(const QString& vkCode, int down, int delay, uint8_t* output, int room)
{
    KeyboardBinding& b = binding();
    QMutexLocker lock(&b.lock);
    if (!present(b.new_key_action, "new_key_action"))
        return 0;
    return b.new_key_action(decimal(vkCode), down, delay, output, room);
}

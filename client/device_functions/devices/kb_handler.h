#pragma once
// Binding of the RGB keyboard library (libSelvik.so) and the engine's calls
// into it: lighting modes, per-key colours, key assignments and macros.
//
// The binding state is process-wide and shared by every instance: the
// library, its nine entries and keyboardLock, which is held by each operation
// from its first library call to its return, so that no two calls enter the
// library at once (from the scan on the main thread, the appliers on pool
// threads). keyboardLock is taken inside an applier run (after the apply lock)
// and never together with the device map lock or the device access library's
// lock.
//
// An operation whose entry is missing makes no call, logs why and answers
// false (0 for newKeyAction), so a request for a keyboard nobody can drive is
// never taken for done.
#include <QObject>
#include <QString>

#include <cstdint>

class kb_handler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kLibraryFileName = "libSelvik.so";
    static constexpr uint16_t kVendorId = 0x05AC;
    static constexpr uint16_t kProductId = 0x024F;
    // The key table the library takes: 132 KeyEntry values of 4 bytes.
    static constexpr int kKeyEntries = 132;
    // Per-key colours: one byte per key position and plane.
    static constexpr int kKeyPositions = 126;
    // The macro area: a 128-byte block and zeros up to 4096 bytes.
    static constexpr int kMacroBlockSize = 128;
    static constexpr int kMacroAreaSize = 4096;

    using QObject::QObject;
    // Closes the keyboard (UnInitDevice) when this binding was the last to
    // open it; the library itself stays loaded.
    ~kb_handler() override;

    // Loads the library (once) and looks its nine entries up again; true
    // when it is there with every entry but SetDebug.
    bool loadKeyboardDll();
    // loadKeyboardDll, then SetHardwareInfo(0x05AC, 0x024F) and
    // InitDevice(main window handle); true when the library opened the
    // keyboard. Each call opens it anew.
    bool initKeyboard();

    // One key assignment: type word and the value encodeKeyAssignment gave.
    // An empty value or a key index outside 0..131 sends nothing (false).
    //  "MOUSE"   the whole value as a hexadecimal KeyEntry ("0x00000103")
    //  "HOTKEY", "KEYBOARD"  a key, with its modifiers (see the .cpp)
    //  "MEDIA"   item 1 the media code (hexadecimal)
    //  "MACRO"   the macro key
    bool setKey(const QString& type, int keyIndex, const QString& value);
    // The per-key colours of slot 0..4 (126 bytes a plane): the third plane
    // goes to the keyboard's red plane, the first to green, the second to blue.
    bool setKeyColor(int slot, const uint8_t* first, const uint8_t* second, const uint8_t* third);
    // Lighting mode with its first colour e << 16 | g << 8 | f.
    bool setLed(int mode, int lo, int hi, unsigned on, uint8_t e, uint8_t f, uint8_t g);
    // The 4096-byte macro area; true when the library took it.
    bool setMacro(const uint8_t* area);
    // One macro action for the virtual-key code (decimal text) into output;
    // the number of bytes written.
    int newKeyAction(const QString& vkCode, int down, int delay, uint8_t* output, int room);
};

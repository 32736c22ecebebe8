#include "platform/input_filter/evdev_codes.h"

#include <linux/input-event-codes.h>

namespace rvl {
namespace {

// Keys whose set-1 code carries the E0 prefix. Codes 1 to 88 are their own
// set-1 codes without a prefix.
struct ExtendedKey {
    int code;
    quint16 scanCode;
};
constexpr ExtendedKey extendedKeys[] = {
    {KEY_KPENTER, 0x1C}, {KEY_RIGHTCTRL, 0x1D}, {KEY_KPSLASH, 0x35}, {KEY_SYSRQ, 0x37},
    {KEY_RIGHTALT, 0x38}, {KEY_HOME, 0x47}, {KEY_UP, 0x48}, {KEY_PAGEUP, 0x49},
    {KEY_LEFT, 0x4B}, {KEY_RIGHT, 0x4D}, {KEY_END, 0x4F}, {KEY_DOWN, 0x50},
    {KEY_PAGEDOWN, 0x51}, {KEY_INSERT, 0x52}, {KEY_DELETE, 0x53}, {KEY_LEFTMETA, 0x5B},
    {KEY_RIGHTMETA, 0x5C}, {KEY_COMPOSE, 0x5D}, {KEY_MUTE, 0x20}, {KEY_VOLUMEDOWN, 0x2E},
    {KEY_VOLUMEUP, 0x30}, {KEY_PLAYPAUSE, 0x22}, {KEY_NEXTSONG, 0x19}, {KEY_PREVIOUSSONG, 0x10},
};

struct Button {
    int code;
    quint16 down;
    quint16 up;
};
constexpr Button buttons[] = {
    {BTN_LEFT, kLeftDown, kLeftUp},
    {BTN_RIGHT, kRightDown, kRightUp},
    {BTN_MIDDLE, kMiddleDown, kMiddleUp},
    {BTN_SIDE, kButton4Down, kButton4Up},
    {BTN_EXTRA, kButton5Down, kButton5Up},
};

quint32 information(int code, int value) { return quint32(code & 0xFFFF) | quint32(value & 0xFFFF) << 16; }

}  // namespace

std::optional<KeyStroke> keyStrokeOf(int code, int value)
{
    if (code <= 0 || code >= BTN_MISC || value < 0 || value > 2)
        return std::nullopt;
    KeyStroke stroke;
    stroke.code = quint16(code);
    if (code == KEY_PAUSE) {
        // Pause is the one E1 key: E1 1D.
        stroke.code = 0x1D;
        stroke.state = kKeyE1;
    } else {
        for (const ExtendedKey& key : extendedKeys) {
            if (key.code == code) {
                stroke.code = key.scanCode;
                stroke.state = kKeyE0;
            }
        }
    }
    if (value == 0)
        stroke.state |= kKeyUp;
    stroke.information = information(code, value);
    return stroke;
}

std::optional<MouseStroke> mouseStrokeOf(int code, int value)
{
    if (value != 0 && value != 1)
        return std::nullopt;
    for (const Button& button : buttons) {
        if (button.code == code) {
            MouseStroke stroke;
            stroke.state = value ? button.down : button.up;
            stroke.information = information(code, value);
            return stroke;
        }
    }
    return std::nullopt;
}

bool isStrokeButton(int code)
{
    for (const Button& button : buttons) {
        if (button.code == code)
            return true;
    }
    return false;
}

EventCode eventOf(quint32 information) { return {int(information & 0xFFFF), int(information >> 16)}; }

}  // namespace rvl

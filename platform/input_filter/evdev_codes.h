#pragma once
// Between evdev input events and strokes: Linux key codes as PC scan codes
// (set 1) with their E0 prefix, and the five mouse buttons as button bits.
#include "platform/input_filter/stroke_source.h"

#include <optional>

namespace rvl {

// The key stroke of an EV_KEY event of a key (codes below BTN_MISC); a
// release has kKeyUp, an autorepeat is a press as on the wire. Keys without a
// set-1 code keep their Linux code, which lies above every set-1 code.
std::optional<KeyStroke> keyStrokeOf(int code, int value);
// The mouse stroke of an EV_KEY event of a mouse button; none for buttons
// besides the five and for autorepeats.
std::optional<MouseStroke> mouseStrokeOf(int code, int value);
// Whether the event code is one of the five mouse buttons.
bool isStrokeButton(int code);

// The event a stroke came from, from its information word.
struct EventCode {
    int code;
    int value;
};
EventCode eventOf(quint32 information);

}  // namespace rvl

#include "platform/input_filter/evdev_codes.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace {

// Linux key events as the strokes the hot-key filter reads: set-1 scan codes,
// the E0/E1 prefixes, and the evdev event kept in the information word.
TEST(EvdevCodesTest, KeysBecomeScanCodeStrokes)
{
    struct Case {
        int code, value;
        quint16 scanCode, state;
    } cases[] = {
        {KEY_F1, 0, 0x3B, rvl::kKeyUp},
        {KEY_F1, 1, 0x3B, 0},
        {KEY_F1, 2, 0x3B, 0},  // autorepeat: a press
        {KEY_F11, 0, 0x57, rvl::kKeyUp},
        {KEY_F12, 0, 0x58, rvl::kKeyUp},
        {KEY_CAPSLOCK, 0, 0x3A, rvl::kKeyUp},
        {KEY_LEFTCTRL, 0, 0x1D, rvl::kKeyUp},
        {KEY_RIGHTCTRL, 0, 0x1D, rvl::kKeyE0 | rvl::kKeyUp},
        {KEY_DELETE, 1, 0x53, rvl::kKeyE0},
        {KEY_PAUSE, 0, 0x1D, rvl::kKeyE1 | rvl::kKeyUp},
        {KEY_F13, 0, KEY_F13, rvl::kKeyUp},  // no set-1 code: its own, above every set-1 code
    };
    for (const Case& c : cases) {
        const auto stroke = rvl::keyStrokeOf(c.code, c.value);
        ASSERT_TRUE(stroke) << c.code;
        EXPECT_EQ(stroke->code, c.scanCode) << c.code;
        EXPECT_EQ(stroke->state, c.state) << c.code << " " << c.value;
        const rvl::EventCode event = rvl::eventOf(stroke->information);
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.value, c.value);
    }
    for (auto bad : {std::pair{KEY_F1, 3}, {KEY_F1, -1}, {0, 0}, {BTN_LEFT, 0}, {KEY_OK, 1}})
        EXPECT_FALSE(rvl::keyStrokeOf(bad.first, bad.second)) << bad.first << " " << bad.second;
}

TEST(EvdevCodesTest, FiveButtonsBecomeMouseStrokes)
{
    struct Case {
        int code, value;
        quint16 state;
    } cases[] = {
        {BTN_LEFT, 1, rvl::kLeftDown},     {BTN_LEFT, 0, rvl::kLeftUp},       {BTN_RIGHT, 1, rvl::kRightDown},
        {BTN_RIGHT, 0, rvl::kRightUp},     {BTN_MIDDLE, 1, rvl::kMiddleDown}, {BTN_MIDDLE, 0, rvl::kMiddleUp},
        {BTN_SIDE, 1, rvl::kButton4Down},  {BTN_SIDE, 0, rvl::kButton4Up},    {BTN_EXTRA, 1, rvl::kButton5Down},
        {BTN_EXTRA, 0, rvl::kButton5Up},
    };
    for (const Case& c : cases) {
        const auto stroke = rvl::mouseStrokeOf(c.code, c.value);
        ASSERT_TRUE(stroke) << c.code;
        EXPECT_EQ(stroke->state, c.state) << c.code << " " << c.value;
        EXPECT_EQ(rvl::eventOf(stroke->information).code, c.code);
    }
    for (auto bad : {std::pair{BTN_FORWARD, 1}, {BTN_LEFT, 2}, {KEY_A, 1}, {BTN_TASK, 0}})
        EXPECT_FALSE(rvl::mouseStrokeOf(bad.first, bad.second)) << bad.first;
}

}  // namespace

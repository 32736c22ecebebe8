// The RGB keyboard's requests, from the page's document to the keyboard's
// memory: key assignments into the key matrix, lighting modes into the
// profile and colour table, per-key colours into the colour matrix, macros
// into the macro area.
#include "binding_fixture.h"

namespace bindingtest {
namespace {

using KeyboardApplierTest = BindingTest;

const QString kKeyboardKey = QStringLiteral("05ac024f");

struct KeyCase {
    const char* name;
    QString body;
    const char* entry;  // device entry 3 of the key matrix, after the request
};

TEST_F(KeyboardApplierTest, KeyAssignmentsReachTheKeyMatrix)
{
    const KeyCase cases[] = {
        // vkCode 0x00000103: type 3 (mouse button), b1 1 (right click).
        {"MouseButton", keySet(3, "MOUSE", "单击右键()"), "07 00 00 f1"},
        // vkCode 0x03,0x22,0x00,0x00: media code 34, Play/Pause (0xCD).
        {"Media", keySet(3, "MEDIA", "播放/暂停"), "04 00 00 cd"},
        {"OneKey", keySet(3, "KEYBOARD", "A"), "00 00 00 04"},
        // "Ctrl" alone is the left Ctrl key.
        {"CtrlAlone", keySet(3, "KEYBOARD", "Ctrl"), "00 00 00 e0"},
        // Combinations keep their modifiers as the entry's modifier bits.
        {"CtrlC", keySet(3, "KEYBOARD", "LCTRL+C"), "00 00 01 06"},
        {"CtrlWordC", keySet(3, "Keyboard", "Ctrl+C"), "00 00 01 06"},
        {"CtrlShiftA", keySet(3, "KEYBOARD", "Ctrl+Shift+A"), "00 00 03 04"},
        {"AltF4Hotkey", keySet(3, "HOTKEY", "LALT+F4"), "00 00 04 3d"},
        {"Macro", keySet(3, "MACRO", "键盘按下(A)延时(50)键盘弹起(A)"), "10 00 01 00"},
        // The delete puts the function the key's value names.
        {"Delete", "<key name=\"Button3\" nc=\"3\" value=\"单击左键()\" action=\"delete\"/>", "07 00 00 f0"},
        // Nothing the keyboard could take: the entry stays as it was.
        {"UnknownType", keySet(3, "LIGHT", "A"), "aa bb cc dd"},
        {"UnknownKey", keySet(3, "KEYBOARD", "NoSuchKey"), "aa bb cc dd"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes matrix(1024, 0);
        matrix[12] = 0xAA, matrix[13] = 0xBB, matrix[14] = 0xCC, matrix[15] = 0xDD;
        sim::setMemory(kKeyboard, kKeyMatrix, matrix);
        apply(request(kKeyboardKey, c.body));
        EXPECT_EQ(hex(area(kKeyboard, kKeyMatrix), 12, 4), c.entry);
        EXPECT_EQ(hex(area(kKeyboard, kKeyMatrix), 8, 4), "00 00 00 00") << "only key 3 changes";
    }
}

// The macro block: 00 01, then each key action's bytes with the time of the
// unit behind it; the rest of the 4096 bytes 0, then a 30 ms pause.
TEST_F(KeyboardApplierTest, MacroBlockAndItsLimit)
{
    apply(request(kKeyboardKey, keySet(5, "MACRO", "键盘按下(A)延时(50)键盘弹起(A)延时(30)鼠标按下(左键)(B):1|0|1")));
    const Bytes page = area(kKeyboard, kMacroPage);
    EXPECT_EQ(hex(page, 0, 8), "00 01 32 04 9e 04 00 00");
    EXPECT_EQ(Bytes(page.begin() + 6, page.end()), Bytes(1018, 0));
    EXPECT_EQ(sleeper_.pauses(), std::vector<int>{30});

    // 70 presses of 2 bytes: the block holds 63 of them behind its head.
    QString many;
    for (int i = 0; i < 70; ++i)
        many += "键盘按下(A)";
    apply(request(kKeyboardKey, keySet(5, "MACRO", many)));
    const Bytes full = area(kKeyboard, kMacroPage);
    EXPECT_EQ(hex(full, 124, 6), "03 04 03 04 00 00");
}

TEST_F(KeyboardApplierTest, LightingModes)
{
    // Mode 4 in the keyboard's own colour: bits 16..23 FF, 8..15 7B, 0..7 EA.
    apply(request(kKeyboardKey, "<light><mode index=\"0\" name=\"Default\" action=\"set\">"
                             "<key name=\"LightMode\" value=\"4\"/><key name=\"LightRGB\" value=\"00ff00\"/></mode></light>"));
    const Bytes profile = area(kKeyboard, kProfile);
    EXPECT_EQ(hex(profile, 12, 2), "00 04");
    EXPECT_EQ(hex(profile, 28 + 8, 2), "07 55") << "mode 4 on, lo 5 and hi 5";
    EXPECT_EQ(hex(area(kKeyboard, kRgbTab), 21 * 4, 3), "ea 7b ff");

    // A reset takes the mode of the first mode element.
    apply(request(kKeyboardKey, "<light><mode index=\"0\" name=\"Default\"><key name=\"LightMode\" value=\"3\"/></mode>"
                             "<mode index=\"2\" name=\"RGB\" action=\"set\"><key name=\"LightMode\" value=\"9\"/></mode>"
                             "</light>",
                  " action=\"reset\""));
    EXPECT_EQ(hex(area(kKeyboard, kProfile), 13, 1), "03");
}

TEST_F(KeyboardApplierTest, PerKeyColoursGoToTheirPlanes)
{
    apply(request(kKeyboardKey, "<light><mode index=\"1\" name=\"LightUp\" action=\"set\">"
                             "<key rc=\"3\" rgb=\"112233\"/><key rc=\"125\" rgb=\"445566\"/>"
                             "<key rc=\"126\" rgb=\"ffffff\"/><key rc=\"-1\" rgb=\"ffffff\"/></mode></light>"));
    const Bytes matrix = area(kKeyboard, kLedMatrix);
    // Slot 0: blue plane, green plane, red plane of 126 positions each; the
    // pairs 11, 22, 33 go to green, blue and red.
    EXPECT_EQ(hex(matrix, 3, 1), "22");
    EXPECT_EQ(hex(matrix, 126 + 3, 1), "11");
    EXPECT_EQ(hex(matrix, 252 + 3, 1), "33");
    EXPECT_EQ(hex(matrix, 125, 1), "55");
    EXPECT_EQ(hex(matrix, 126 + 125, 1), "44");
    EXPECT_EQ(hex(matrix, 252 + 125, 2), "66 00") << "positions outside 0..125 are passed over";
    EXPECT_EQ(hex(area(kKeyboard, kProfile), 12, 3), "01 00 20") << "per-key slot 0 chosen";
}

}  // namespace
}  // namespace bindingtest

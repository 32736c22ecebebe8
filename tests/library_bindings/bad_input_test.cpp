// Requests the page should not send: missing attributes, numbers that are no
// numbers or out of range, huge element counts, unknown macro pieces, colours
// of the wrong form. None may crash, write past a table or keep a lock; each
// is dropped or applied in part, and the next request still runs.
#include "binding_fixture.h"

namespace bindingtest {
namespace {

using BadInputTest = BindingTest;

QString manyKeys(int count)
{
    QString keys;
    for (int i = 0; i < count; ++i)
        keys += keySet(i, "KEYBOARD", "A");
    return keys;
}

QString lightUp(const QString& children)
{
    return "<light><mode index=\"1\" name=\"LightUp\" action=\"set\">" + children + "</mode></light>";
}

QString lightMode(const QString& mode, const QString& rgb = "ff0000")
{
    return "<light><mode index=\"0\" name=\"Default\" action=\"set\"><key name=\"LightMode\" value=\"" + mode +
           "\"/><key name=\"LightRGB\" value=\"" + rgb + "\"/></mode></light>";
}

QString dpiLevels(int count, const QString& x, const QString& y)
{
    QString body = "<dpi current=\"99\" count=\"-3\">";
    for (int i = 0; i < count; ++i)
        body += QString("<key name=\"Dpi%1\" x=\"%2\" y=\"%3\" action=\"set\"/>").arg(i).arg(x, y);
    return body + "</dpi>";
}

struct BadCase {
    const char* name;
    const char* usbId;
    QString body;
    int writesTo;  // the device that takes (part of) it, -1 none
};

TEST_F(BadInputTest, DroppedOrAppliedInPartAndTheNextRequestRuns)
{
    QString manyDevices;
    for (int i = 0; i < 200; ++i)
        manyDevices += "<device version=\"NOPE\" sync=\"1\" rgb=\"ff0000\"/>";
    const BadCase cases[] = {
        {"KeyWithoutAnything", "05ac024f", "<key action=\"set\"/>", -1},
        {"KeyIndexNotANumber", "05ac024f", "<key nc=\"abc\" action=\"set\"><f type=\"KEYBOARD\" task=\"A\"/></key>", kKeyboard},
        {"KeyIndexNegative", "05ac024f", "<key nc=\"-4\" action=\"set\"><f type=\"KEYBOARD\" task=\"A\"/></key>", -1},
        {"KeyIndexPastTheTable", "05ac024f", keySet(132, "KEYBOARD", "A"), -1},
        {"FiveThousandKeys", "05ac024f", manyKeys(5000), kKeyboard},  // 10,000 are more than a request may hold
        {"MacroOfUnknownPieces", "05ac024f", keySet(0, "MACRO", "未知(1)((()))键盘按下()延时(x):::"), kKeyboard},
        {"ColoursOfTheWrongForm", "05ac024f",
         lightUp("<k rc=\"1\" rgb=\"12345\"/><k rc=\"2\" rgb=\"zzzzzz\"/><k rc=\"3\" rgb=\"1234567890\"/>"
                 "<k rc=\"abc\" rgb=\"\"/><k/>"),
         kKeyboard},
        {"LightModeNotANumber", "05ac024f", lightMode("abc"), kKeyboard},
        {"LightModeNegative", "05ac024f", lightMode("-3"), -1},
        {"MouseKeyIndexNegative", "258a002e", keySet(-1, "MOUSE", "单击右键()"), -1},
        {"MouseTenThousandLevels", "258a002e", dpiLevels(10000, "abc", "-100"), kMouse},
        {"MouseLightSlotOutside", "258a002e", lightMode("10"), -1},
        {"MouseColourNotHex", "258a002e", lightMode("2", "GG"), kMouse},
        {"SyncEntriesWithoutAttributes", "sync", "<devices><device/><device sync=\"1\"/>" + manyDevices + "</devices>",
         -1},
        {"SyncColourTooShort", "sync", "<devices><device version=\"05AC024F\" sync=\"1\" rgb=\"f\"/></devices>",
         kKeyboard},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::clearRecords();
        apply(request(c.usbId, c.body));
        EXPECT_EQ(!written(kKeyboard).empty(), c.writesTo == kKeyboard);
        EXPECT_EQ(!written(kMouse).empty(), c.writesTo == kMouse);
    }
    apply("<configuration><key name=\"UsbId\" value=\"05ac024f\"/>");  // does not parse: dropped

    // Both devices still take a request.
    apply(request("05ac024f", lightMode("6")));
    EXPECT_EQ(area(kKeyboard, kProfile)[13], 6);
    apply(request("258a002e", lightMode("7")));
    EXPECT_EQ(area(kMouse, kGeneral)[61], 7);
}

}  // namespace
}  // namespace bindingtest

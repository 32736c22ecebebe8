// The macro event encoder: macro text -> events -> three-item event records.
#include "key_table_handler.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct Macro {
    const char* text;
    const char* packet;
};

// With the D2.0 table.
const Macro kMacros[] = {
    {"键盘按下(A)延迟(50)键盘弹起(A)", "0x84,04,0x00,0x06,32,0,0x04,04,0x00,"},
    {"键盘按下(A)延迟(50)键盘弹起(A):1|300|2", "0x84,04,0x00,0x06,32,0,0x04,04,0x00,"},
    {":键盘按下(A)", "0x84,04,0x00,"},
    {"键盘按下 ( A ) ", "0x84,04,0x00,"},
    {"键盘按下(Ctrl)键盘弹起(Shift)", "0x84,E0,0x00,0x04,E1,0x00,"},
    {"鼠标按下(左键)鼠标弹起(右键)", "0x81,0x01,0x00,0x01,0x02,0x00,"},
    {"延迟(300)", "0x06,2c,1,"},
    {"延迟(12.9)", "0x06,c,0,"},
    {"延迟(-12.9)", "0x06,-c,0,"},
    {"延迟(abc)", "0x06,0,0,"},
    {"延迟(1e30)", "0x06,ff,7fffff,"},
    {"相对定位XY(10,0)", "0x85,a,0,"},
    {"相对定位XY(0,-5)", "0x05,5,0,"},
    {"相对定位XY(0,0)", ""},
    {"相对定位XY(-1,1)", "0x85,ff,ff,0x05,ff,ff,"},
    {"相对定位XY(300,-300)", "0x85,2c,1,0x05,2c,1,"},
    {"相对定位XY(5)", "0x85,5,0,"},
    {"相对定位XY(,5)", "0x05,fb,ff,"},
    // Dropped without a trace: unknown names, keys the table lacks, pieces
    // without "(" or starting with it.
    {"未知(A)键盘按下(NOPE)(A)键盘弹起", ""},
    {"键盘按下(a)键盘弹起(B)", "0x04,05,0x00,"},
    {"键盘按下()延迟()", ""},
    {"", ""},
    {":::", ""},
    {"))))", ""},
    {"键盘按下(\"A\")键盘按下(%2)键盘按下([A])", ""},
};

QString delays(int count) {
    QString text;
    for (int i = 0; i < count; ++i) text += QStringLiteral("延迟(50)");
    return text;
}

int items(const QString& packet) { return packet.split(QLatin1Char(','), Qt::SkipEmptyParts).size(); }

}  // namespace

TEST(MacroEventEncoder, EncodesMacroTexts) {
    KeyTableHandler handler;
    device_data_handler& h = handler.with("D2.0");
    for (const Macro& c : kMacros)
        EXPECT_EQ(h.keyFunctionPacket("dev", "MACRO", QString::fromUtf8(c.text)), QString::fromUtf8(c.packet))
            << c.text;
}

TEST(MacroEventEncoder, ReadsEventsWithTheirValues) {
    KeyTableHandler handler;
    const MacroEventList events =
        handler.with("D2.0").readMacroEvents(QStringLiteral("键盘按下(A)延迟(50)相对定位XY(3,-4)鼠标弹起(左键)"));
    const MacroEventList expected{{"keyDown", "04"}, {"delay", "50"}, {"RelativeXY", "3,-4"}, {"mUp", "0x01"}};
    EXPECT_EQ(events, expected);
}

TEST(MacroEventEncoder, ValuesAreInsertedOnce) {
    // A value is never read as a format: "%2" stays as it is.
    const MacroEventList events{{"keyDown", "%2%1"}, {"mUp", "%1"}, {"nothing", "x"}};
    EXPECT_EQ(device_data_handler::encodeMacroEvents("", events), "0x84,%2%1,0x00,0x01,%1,0x00,");
}

TEST(MacroEventEncoder, StopsGrowingAt798Items) {
    KeyTableHandler handler;
    device_data_handler& h = handler.with("D2.0");
    const QString full = h.keyFunctionPacket("dev", "MACRO", delays(266));
    EXPECT_EQ(items(full), 798);
    EXPECT_EQ(h.keyFunctionPacket("dev", "MACRO", delays(267)), full) << "the 267th event is dropped";

    // The event that reaches the limit is kept whole: 795 + 6 items.
    const QString over = h.keyFunctionPacket("dev", "MACRO", delays(265) + "相对定位XY(-1,1)延迟(1)");
    EXPECT_EQ(items(over), 801);
    EXPECT_TRUE(over.endsWith("0x85,ff,ff,0x05,ff,ff,"));

    // An overlong macro is cut as quickly, whatever its length.
    const QString huge = h.keyFunctionPacket("dev", "MACRO", delays(20000) + "键盘按下(A)");
    EXPECT_EQ(huge, full);
}

TEST(MacroEventEncoder, OutOfRangeNumbersStayBounded) {
    KeyTableHandler handler;
    device_data_handler& h = handler.with("D2.0");
    for (const char* text : {"相对定位XY(-2147483648,2147483647)", "相对定位XY(99999999999,-99999999999)",
                             "延迟(-1e30)", "延迟(inf)", "延迟(nan)"}) {
        const QString packet = h.keyFunctionPacket("dev", "MACRO", QString::fromUtf8(text));
        EXPECT_EQ(items(packet) % 3, 0) << text << ": " << qPrintable(packet);
        EXPECT_TRUE(packet.isEmpty() || packet.endsWith(QLatin1Char(','))) << text;
    }
}

// Lighting for several devices: each entry of the list that names the mouse
// or the keyboard, exactly, reaches that device with its own colour order;
// the laptop and the rest send nothing.
#include "binding_fixture.h"

#include <QFile>

namespace bindingtest {
namespace {

using SyncLightingTest = BindingTest;

QString syncRequest(const QString& devices)
{
    return request("sync", "<devices>" + devices + "</devices>");
}

QString entry(const char* version, const char* sync, const char* rgb)
{
    return QString("<device name=\"d\" model=\"m\" version=\"%1\" sync=\"%2\" rgb=\"%3\"/>").arg(version, sync, rgb);
}

struct SyncCase {
    const char* name;
    QString request;
    const char* mouse;     // profile block bytes 61..67, 45..47: "" when the mouse gets nothing
    const char* keyboard;  // "<mode byte> <its on byte> <its lo/hi byte> | <first colour of the mode>", "" for nothing
};

TEST_F(SyncLightingTest, EachDeviceTakesItsColourOrder)
{
    QFile templateFile(":/drive/XJSync");
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    const QString asSent = QString::fromUtf8(templateFile.readAll());

    const SyncCase cases[] = {
        // Every entry sync 1, ff0000: the mouse's LED colour FF 00 00 and its
        // levels 00 FF 00; the keyboard mode 1, off, colour 0xFF0000.
        {"TemplateAsSent", asSent, "02 43 00 40 ff 00 00 | 00 ff 00", "01 00 55 | 00 00 ff"},
        // An effect: the mouse's mode 3 for sync 2; the keyboard's mode 2, on,
        // colour bytes from the highest 00 80 FF.
        {"Effect2", syncRequest(entry("258A002E", "2", "00ff80") + entry("05AC024F", "2", "00ff80")),
         "03 43 00 40 00 00 ff | ff 00 00", "02 07 55 | ff 80 00"},
        // sync 4 is the keyboard's mode 17.
        {"Effect4", syncRequest(entry("05AC024F", "4", "ff0000")), "", "11 07 55 | 00 00 ff"},
        {"MouseInLowerCase", syncRequest(entry("258a002e", "1", "ff0000")), "", ""},
        {"Laptop", syncRequest(entry("OMBREL", "3", "ff0000") + entry("", "1", "ff0000")), "", ""},
        {"LeaveAlone", syncRequest(entry("258A002E", "0", "ff0000") + entry("05AC024F", "-1", "ff0000") +
                                   entry("05AC024F", "two", "ff0000")),
         "", ""},
        {"NoList", request("sync", ""), "", ""},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::clearRecords();
        apply(c.request);
        const std::vector<Bytes> mouseWrites = written(kMouse);
        const std::vector<Bytes> keyboardWrites = written(kKeyboard);
        if (*c.mouse) {
            ASSERT_EQ(mouseWrites.size(), 2u) << "one profile write: its command and its data";
            const Bytes block(mouseWrites[1].begin() + 8, mouseWrites[1].end());
            EXPECT_EQ(hex(block, 61, 7) + " | " + hex(block, 45, 3), c.mouse);
        } else {
            EXPECT_TRUE(mouseWrites.empty());
        }
        if (*c.keyboard) {
            const Bytes profile = area(kKeyboard, kProfile);
            const int mode = profile[13];
            EXPECT_EQ(hex(profile, 13, 1) + " " + hex(profile, size_t(28 + 2 * mode), 2) + " | " +
                          hex(area(kKeyboard, kRgbTab), size_t(21 * mode), 3),
                      c.keyboard);
        } else {
            EXPECT_TRUE(keyboardWrites.empty());
        }
    }
}

}  // namespace
}  // namespace bindingtest

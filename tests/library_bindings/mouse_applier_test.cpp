// The wireless mouse's requests, from the page's document to the mouse: light
// colour and mode into the profile block (built from the binding's default
// record), one key into the key matrix, the DPI levels.
#include "binding_fixture.h"

#include <map>

namespace bindingtest {
namespace {

using MouseApplierTest = BindingTest;

const QString kMouseKey = QStringLiteral("258A002E");

QString lightSet(const QString& mode, const QString& rgb)
{
    return "<light><mode index=\"0\" name=\"Default\" action=\"set\"><key name=\"LightMode\" value=\"" + mode +
           "\"/><key name=\"LightRGB\" value=\"" + rgb + "\"/></mode></light>";
}

struct BlockCase {
    const char* name;
    QString body;
    std::vector<std::pair<size_t, const char*>> bytes;  // offset in the profile block, bytes there
};

TEST_F(MouseApplierTest, LightAndDpiRequestsWriteTheProfileBlock)
{
    const BlockCase cases[] = {
        // Mode 2 with FF8000: LED colour bytes FF 00 80, level colours 00 FF 80,
        // four levels of 1200, 2000, 4000, 2000 with level 4 current.
        {"ColourMode2", lightSet("2", "FF8000"),
         {{3, "44 f0 0b 13 27 13 00"}, {45, "00 ff 80 00 ff 80 00 ff 80 00 ff 80"}, {61, "02 43 00 40 ff 00 80"},
          {70, "ff 00 80 ff 00 80"}}},
        // Any other mode: the default record with that mode active.
        {"Mode5", lightSet("5", "FF8000"),
         {{3, "24 f0 0b 13 27 31 00"},
          {45, "ff 00 00 00 00 ff 00 ff 00 ff 00 ff"},
          {61, "05 43 00 40 00 00 ff"},
          {69, "07 00 00 ff 00 ff 00"},
          {124, "43 00 00 ff 00 ff 00"}}},
        // Levels 0 and 1 from 400 and 800 counts: codes 3 and 7; the colours
        // stay the defaults.
        {"DpiLevels",
         "<dpi current=\"0\" count=\"2\"><key name=\"Dpi0\" x=\"400\" y=\"400\" action=\"set\"/>"
         "<key name=\"Dpi1\" x=\"800\" y=\"800\"/></dpi>",
         {{3, "12 fc 03 07 00"}, {45, "ff 00 00 00 00 ff"}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::setMemory(kMouse, kGeneral, Bytes(511, 0));
        apply(request(kMouseKey, c.body));
        const Bytes block = area(kMouse, kGeneral);
        for (const auto& at : c.bytes)
            EXPECT_EQ(hex(block, at.first, (std::string(at.second).size() + 1) / 3), at.second) << "at " << at.first;
    }
}

struct MatrixCase {
    const char* name;
    QString body;
    int key;             // the key whose entry the case gives
    const char* entry;   // its four bytes as the mouse got them, "" for no write
};

TEST_F(MouseApplierTest, KeyAssignmentsWriteTheirEntry)
{
    const MatrixCase cases[] = {
        {"MouseButton", keySet(1, "MOUSE", "单击右键()"), 1, "11 02 00 00"},
        // Item 1 is 22 (hexadecimal): media code 34, sent as its mask 0x822.
        {"Media", keySet(2, "MEDIA", "播放/暂停"), 2, "22 08 00 00"},
        // Key codes are read as the hexadecimal items they are: Enter is 0x28.
        {"Enter", keySet(0, "KEYBOARD", "Enter"), 0, "21 28 00 00"},
        {"CtrlF1", keySet(0, "KEYBOARD", "LCTRL+F1"), 0, "21 01 3a 00"},
        {"Macro", keySet(0, "MACRO", "键盘按下(A)"), 0, "02 00 01 00"},
        // An empty function leaves the mouse untouched, and so does a key it
        // does not have (only 20 entries reach it).
        {"UnknownTask", keySet(0, "MOUSE", "NoSuchFunction"), 0, ""},
        {"TwentiethKey", keySet(20, "MOUSE", "单击右键()"), 20, ""},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::clearRecords();
        sleeper_.clear();
        apply(request(kMouseKey, c.body));
        const std::vector<Bytes> writes = written(kMouse);
        if (!*c.entry) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_FALSE(writes.empty());
        // [08 12 00 50 00 00 00 00], then the 20 entries.
        EXPECT_EQ(hex(writes.back(), 0, 4), "08 12 00 50");
        EXPECT_EQ(hex(writes.back(), 8 + 4 * size_t(c.key), 4), c.entry);
        EXPECT_EQ(sleeper_.pauses(), std::vector<int>{40});
    }
}

// The mouse takes its key matrix only whole: each assignment must carry what
// the other keys were given before, starting from the template's functions.
TEST_F(MouseApplierTest, AnAssignmentKeepsWhatTheOtherKeysWereGiven)
{
    // The template's buttons 0 to 5: left, right, middle, back, forward, DPI cycle.
    const std::vector<std::string> factory = {"11 01 00 00", "11 02 00 00", "11 04 00 00",
                                              "11 08 00 00", "11 10 00 00", "11 20 00 00"};
    const auto matrix = [&factory](const std::map<int, std::string>& given) {
        std::string all;
        for (int k = 0; k < 20; ++k) {
            const std::string entry = given.count(k) ? given.at(k) : k < 6 ? factory[size_t(k)] : "00 00 00 00";
            all += (k ? " " : "") + entry;
        }
        return all;
    };
    const std::string a = "21 04 00 00", ctrlV = "21 01 19 00", playPause = "22 08 00 00";
    const struct {
        const char* name;
        QString body;
        std::map<int, std::string> matrix;  // the entries that are not the factory's
    } steps[] = {
        {"Button 4 A", keySet(4, "KEYBOARD", "A"), {{4, a}}},
        {"Button 5 Ctrl+V", keySet(5, "KEYBOARD", "Ctrl+V"), {{4, a}, {5, ctrlV}}},
        {"Button 3 play", keySet(3, "MEDIA", "播放/暂停"), {{3, playPause}, {4, a}, {5, ctrlV}}},
        // The library turns a media entry into its mask where it lies: the
        // kept matrix must still hold the entry it was given.
        {"Button 1 A", keySet(1, "KEYBOARD", "A"), {{1, a}, {3, playPause}, {4, a}, {5, ctrlV}}},
        {"Button 4 deleted", "<key name=\"Button4\" nc=\"4\" value=\"Forward\" action=\"delete\"/>",
         {{1, a}, {3, playPause}, {5, ctrlV}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        sim::clearRecords();
        apply(request(kMouseKey, step.body));
        const std::vector<Bytes> writes = written(kMouse);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(hex(writes[0], 0, 4), "08 12 00 50");
        EXPECT_EQ(hex(writes[0], 8, 80), matrix(step.matrix));
    }
}

TEST(SensorDpiIndexTest, CodesOfTheFourSensors)
{
    const struct {
        int32_t sensor;
        int dpi;
        int code;
    } cases[] = {
        {0x3335, 100, 0},    {0x3335, 1200, 11},  {0x3335, 5000, 49},   {0x3335, 16000, 159}, {0x3335, 16001, -1},
        {0x3335, 99, -1},    {0x3104, 250, 1},    {0x3104, 4000, 16},   {0x3104, 4500, 17},   {0x3104, 8000, 24},
        {0x3104, 4250, -1},  {0x3104, 300, -1},   {0x3389, 100, 1},     {0x3389, 16000, 160}, {0x3389, 17000, 161},
        {0x3389, 26000, 170}, {0x3389, 16500, -1}, {0x3389, 27000, -1}, {0x3360, 400, 3},     {0x3360, 12000, 119},
        {0x3360, 300, -1},   {0x3360, 450, -1},   {0x3050, 1200, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ms_handler::sensorDpiIndex(c.sensor, c.dpi), c.code) << std::hex << c.sensor << std::dec << " " << c.dpi;
}

}  // namespace
}  // namespace bindingtest

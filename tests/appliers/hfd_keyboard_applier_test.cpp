// The 0C45:8075 keyboard: the four bytes of each key function, and the
// applier's golden table, whose rows compare the images the simulated
// keyboard kept byte for byte, the order of its calls, the pauses and the
// answer. The keyboard's own templates go through whole.
#include "applier_fixture.h"

#include "device_functions/dispatch/config_reply.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const char* const kKey = "0c458075";

std::string zeros(int bytes) { return std::string(2 * bytes, '0'); }
std::string hexByte(int byte)
{
    static const char digits[] = "0123456789abcdef";
    return {digits[(byte >> 4) & 15], digits[byte & 15]};
}

// ---- the images as the keyboard takes them ----

// 144 keys of 80 r g b; keys not given keep 80 00 00 00.
std::string lightTable(const std::map<int, std::string>& colours)
{
    std::string table;
    for (int k = 0; k < 144; ++k)
        table += "80" + (colours.count(k) ? colours.at(k) : zeros(3));
    return table;
}

// Twenty numbered records and the mode record, each ending 01 10 0c 00 00 00 aa 55.
std::string lightModeTable(int mode, const std::string& rgb, int direction, int brightness, int speed)
{
    const std::string values = rgb + hexByte(direction) + hexByte(brightness) + hexByte(speed) + "01100c000000aa55";
    std::string table;
    for (int s = 1; s <= 20; ++s)
        table += hexByte(s) + "01" + values;
    return table + hexByte(mode) + "00" + values + zeros(48);
}

// 160 keys of four bytes, then the marker over the last key's second half.
std::string keyMatrix(const std::map<int, std::string>& keys)
{
    std::string matrix;
    for (int k = 0; k < 160; ++k)
        matrix += keys.count(k) ? keys.at(k) : zeros(4);
    return matrix.replace(2 * 638, 4, "aa55");
}

// ---- the calls of each transfer, blocks without their data ----

using Calls = std::vector<std::string>;

Calls operator+(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The end and final records go with length 0; the byte 0 each carries shows
// in brackets.
Calls transfer(const std::string& start, const std::string& startByte, int blocks, const std::string& read,
               const std::string& blockIndex, const std::string& endByte, const std::string& finalIndex)
{
    Calls calls{"dcWriteStartTr " + start + " " + startByte + zeros(std::stoi(start.substr(start.find(' ') + 1)) - 1),
                "dcReadHFDData " + read};
    for (int b = 0; b < blocks; ++b)
        calls.push_back("dcWriteHFDData " + blockIndex + " 64");
    calls.push_back("dcWriteStartTr 2 0 [" + endByte + "]");
    calls.push_back("dcReadHFDData 2 0");
    if (!finalIndex.empty())
        calls.push_back("dcWriteStartTr " + finalIndex + " 0 [00]");
    return calls;
}
// Only the per-key light table's end record carries 0x81.
const Calls kLightTableCalls = transfer("19 9", "81", 9, "19 576", "19", "81", "");
Calls lightModeCalls(const std::string& profile) { return transfer("19 6", profile, 6, "19 384", "19", "00", "240"); }
Calls matrixCalls(const std::string& profile) { return transfer("17 10", profile, 10, "17 10", "11", "00", "24"); }
const Calls kPowerCalls{"dcWriteStartTr 97 64 " + zeros(64), "dcReadHFDData 97 64"};

std::vector<int> pauses(int blocks, std::vector<int> before = {})
{
    before.push_back(10);
    before.insert(before.end(), size_t(blocks), 10);
    before.push_back(10);
    before.push_back(30);
    return before;
}
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<int> kBetween{10};

// ---- the key entries ----

class HfdKeyEntryTest : public ApplierTest {};

TEST_F(HfdKeyEntryTest, EachTypeGivesItsFourBytes)
{
    handler->loadKeyTableDocument("D4.0");
    struct Case {
        const char* function;  // the attributes of the function element
        const char* entry;
    } cases[] = {
        {R"f(type="mouse" task="单击左键()")f", "0x01,0x01,0x01,0x00"},
        {R"f(type="MEDIA" task="播放/暂停")f", "0x03,0x22,0x00,0x00"},  // the four-item form under vkCode
        {R"f(type="KEYBOARD" task="A")f", "0x02,0x00,04,0x00"},
        {R"f(type="KEYBOARD" task="Ctrl+A")f", "0x02,1,04,0x00"},
        {R"f(type="HOTKEY" task="Ctrl+Shift+A")f", "0x02,3,04,0x00"},
        {R"f(type="HOTKEY" task="Shift+Win+A")f", "0x02,a,04,0x00"},
        {R"f(type="HOTKEY" task="Ctrl+Shift+Alt+A")f", "0x02,7,04,0x00"},
        {R"f(type="HOTKEY" task="Ctrl+Shift+Alt+Win+A")f", ""},
        {R"f(type="KEYBOARD" task="")f", ""},
        // The keys named with their own sign.
        {R"f(type="KEYBOARD" task="+")f", "0x02,0x00,2E,0x00"},
        {R"f(type="KEYBOARD" task="Num +")f", "0x02,0x00,57,0x00"},
        {R"f(type="KEYBOARD" task="Ctrl++")f", "0x02,1,2E,0x00"},
        {R"f(type="KEYBOARD" task="Ctrl+Num +")f", "0x02,1,57,0x00"},
        {R"f(type="KEYBOARD" task="NoSuchKey")f", "0x02,0x00,,0x00"},
        {R"f(type="GKEY" task="g:锟揭硷拷|3")f", "0x07,3,0x02,0x00"},
        {R"f(type="GKEY" task="g:锟叫硷拷|3")f", "0x07,3,0x04,0x00"},
        {R"f(type="GKEY" task="g:前锟斤拷|3")f", "0x07,3,0x10,0x00"},
        {R"f(type="GKEY" task="g:锟斤拷锟斤拷|20")f", "0x07,14,0x08,0x00"},
        {R"f(type="GKEY" task="g:A|1")f", "0x07,1,04,0x00"},
        {R"f(type="GKEY" task="g:A|300")f", ""},
        {R"f(type="MACRO" index="12" task="m:5|x|2")f", "0x06,c,2,5"},
        {R"f(type="MACRO" index="3" task="m:20|x|1")f", "0x06,3,1,14"},
        {R"f(type="MACRO" index="100" task="m:5|x|2")f", ""},
        {R"f(type="MACRO" task="m:5|x|2")f", ""},
        {R"f(type="FOO" task="A")f", ""},
    };
    for (const Case& c : cases) {
        pugi::xml_document element;
        const std::string text = std::string("<function ") + c.function + "/>";
        ASSERT_TRUE(element.load_string(text.c_str())) << text;
        EXPECT_EQ(handler->encodeHfdKeyEntry(element.first_child()).toStdString(), c.entry) << c.function;
    }
}

// ---- the applier's runs ----

struct HfdRow {
    std::string name;
    std::string body;
    Calls calls;                             // blocks without their data
    std::vector<int> pauses;
    std::map<std::string, std::string> images;  // "<index> <byte>" -> hex, or "none"
    bool answers;
    std::string logged = "";
    std::string root = "";
    std::string failEntry = "";  // the nth call of it fails
    int failNth = 0;
};

void PrintTo(const HfdRow& row, std::ostream* out) { *out << row.name; }

std::string key(int rc, const std::string& type, const std::string& task, const std::string& action = "")
{
    return "<key name=\"Button\" index=\"11\" length=\"15\" rc=\"" + std::to_string(rc) + "\"" +
           (action.empty() ? "" : " action=\"" + action + "\"") + "><function type=\"" + type + "\" task=\"" + task +
           "\"/></key>";
}

std::string profile(const std::string& value) { return "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"" + value + "\"/>"; }

std::string defaultMode(const std::string& action)
{
    return "<light index=\"160\" length=\"1\"><mode index=\"0\" name=\"Default\" length=\"1\"" + action +
           "><key name=\"LightSwitch\" value=\"1\"/><key name=\"LightMode\" value=\"3\"/>"
           "<key name=\"LightBrightness\" value=\"4\"/><key name=\"LightSpeed\" value=\"2\"/>"
           "<key name=\"LightDirection\" value=\"1\"/><key name=\"LightRGB\" value=\"ff8000\"/></mode>"
           "<mode index=\"1\" name=\"LightUp\" length=\"440\"/></light>";
}

std::vector<HfdRow> rows()
{
    const std::string twoKeys = key(0, "KEYBOARD", "ESC") + key(1, "HOTKEY", "Ctrl+Shift+A");
    const std::string twoKeysMatrix = keyMatrix({{0, "02002900"}, {1, "02030400"}});
    std::string manyKeys;
    for (int i = 0; i < 10000; ++i)
        manyKeys += key(i % 160, "KEYBOARD", "B");
    std::map<int, std::string> allB;
    for (int k = 0; k < 160; ++k)
        allB[k] = "02000500";

    std::vector<HfdRow> r;
    r.push_back({"LightUpWritesOnlyItsTableAndAnswersNothing",
                 profile("1") + "<light><mode index=\"1\" name=\"LightUp\" action=\"set\"><key rc=\"0\" rgb=\"102030\"/>"
                                "<key rc=\"143\" rgb=\"0a0b0c\"/><key rc=\"144\" rgb=\"ffffff\"/></mode></light>" + twoKeys,
                 kLightTableCalls,
                 pauses(9),
                 {{"19 129", lightTable({{0, "102030"}, {143, "0a0b0c"}})}, {"17 1", "none"}},
                 false,
                 "key \"144\" lies outside 0 to 143"});
    r.push_back({"ResetWritesTheDefaultModeAndTheWholeMatrix",
                 profile("1") + defaultMode("") + twoKeys,
                 lightModeCalls("01") + matrixCalls("01"),
                 pauses(6) + kBetween + pauses(10),
                 {{"19 1", lightModeTable(3, "ff8000", 1, 4, 2)}, {"17 1", twoKeysMatrix}},
                 true,
                 "",
                 " action=\"reset\""});
    r.push_back({"SetModeOfProfile2",
                 profile("2") + defaultMode(" action=\"set\""),
                 lightModeCalls("02"),
                 pauses(6) + kBetween,
                 {{"19 2", lightModeTable(3, "ff8000", 1, 4, 2)}},
                 true});
    r.push_back({"PowerAloneStillWritesTheMatrix",
                 profile("1") + "<key name=\"Power\" value=\"\" action=\"set\"/>" + twoKeys,
                 matrixCalls("01") + kPowerCalls,
                 kBetween + pauses(10),
                 {{"17 1", twoKeysMatrix}},
                 true});
    r.push_back({"NothingToDoStillPausesAndAnswers", profile("1"), {}, kBetween, {}, true});
    r.push_back({"KeyDeletionWritesTheMatrixWithTheKeysThatHaveAFunction",
                 profile("1") + key(3, "KEYBOARD", "A", "delete") + "<key rc=\"4\"/>" +
                     "<key name=\"Button\" rc=\"\"><function type=\"KEYBOARD\" task=\"B\"/></key>",
                 matrixCalls("01"),
                 kBetween + pauses(10),
                 {{"17 1", keyMatrix({{3, "02000400"}})}},
                 true});
    r.push_back({"KeyOf159LosesItsLastBytesToTheMarker",
                 profile("1") + key(159, "KEYBOARD", "A", "set"),
                 matrixCalls("01"),
                 kBetween + pauses(10),
                 {{"17 1", keyMatrix({{159, "02000400"}})}},
                 true});
    r.push_back({"TenThousandKeys", profile("1") + manyKeys.replace(manyKeys.find("rc="), 0, "action=\"set\" "),
                 matrixCalls("01"), kBetween + pauses(10), {{"17 1", keyMatrix(allB)}}, true});
    // ---- what the keyboard could not be given: logged, no answer ----
    r.push_back({"KeyWithoutFourByteFormKeepsItsZeros",
                 profile("1") + key(2, "MOUSE", u8"no such task", "set") + key(5, "KEYBOARD", "A"),
                 matrixCalls("01"),
                 kBetween + pauses(10),
                 {{"17 1", keyMatrix({{5, "02000400"}})}},
                 false,
                 "key 2 not written, function MOUSE"});
    r.push_back({"KeyOutsideTheMatrixIsRefused", profile("1") + key(160, "KEYBOARD", "A", "set"), matrixCalls("01"),
                 kBetween + pauses(10), {{"17 1", keyMatrix({})}}, false, "key \"160\" lies outside 0 to 159"});
    r.push_back({"ProfileTheKeyboardLacksSendsNoProfileImage",
                 profile("9") + defaultMode(" action=\"set\"") + key(1, "KEYBOARD", "A", "set"),
                 {},
                 kBetween,
                 {{"19 9", "none"}, {"17 9", "none"}},
                 false,
                 "Profile \"9\" refused"});
    r.push_back({"LightValueBeyondOneByteIsRefused",
                 profile("1") + "<light><mode index=\"2\" name=\"RGB\" action=\"set\"><key name=\"LightSpeed\" "
                                "value=\"300\"/></mode></light>",
                 {},
                 kBetween,
                 {},
                 false,
                 "LightSpeed \"300\" is no value from 0 to 255"});
    r.push_back({"FailedBlockHoldsTheAnswerBack", profile("1") + key(1, "KEYBOARD", "A", "set"), matrixCalls("01"),
                 kBetween + pauses(10), {}, false, "Block transfer of the key matrix: 1 of its records and blocks failed",
                 "", "dcWriteHFDData", 3});
    r.push_back({"UnparsableRequestDoesNothing", "<light>", {}, {}, {}, false});
    return r;
}

class HfdKeyboardApplierTest : public ApplierTest, public ::testing::WithParamInterface<HfdRow> {};

TEST_P(HfdKeyboardApplierTest, KeepsItsImagesCallsPausesAndAnswer)
{
    const HfdRow& row = GetParam();
    serve(kKey);
    if (!row.failEntry.empty())
        library->fail(row.failEntry.c_str(), row.failNth);
    const std::string request = configuration("0C458075", row.body, row.root);
    apply(request);

    Calls calls = library->calls();
    for (std::string& call : calls) {
        if (call.rfind("dcWriteHFDData", 0) == 0)
            call = call.substr(0, call.rfind(' '));
    }
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(sleeper.pauses(), row.pauses);
    for (const auto& image : row.images) {
        const int space = int(image.first.find(' '));
        EXPECT_EQ(library->image(std::stoi(image.first.substr(0, space)), std::stoi(image.first.substr(space + 1))),
                  image.second)
            << "image under the start record " << image.first;
    }
    QVector<RecordedPageEvent> expected;
    if (row.answers) {
        const QString answer = QString::fromStdString(request)
                                   .remove(QStringLiteral("action=\"set\""))
                                   .remove(QStringLiteral("action=\"reset\""))
                                   .remove(QStringLiteral("action=\"delete\""));
        expected.push_back({"OnNotifySaveXml", {answer}});
    }
    EXPECT_EQ(events.events(), expected);
    expectLogged(row.logged);
}

INSTANTIATE_TEST_SUITE_P(Golden, HfdKeyboardApplierTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<HfdRow>& info) { return info.param.name; });

// The keyboard's own templates, sent back with a key marked, write every key
// they name and are answered: the key table knows every function they carry.
TEST_F(ApplierTest, EveryTemplateOfTheKeyboardGoesThroughWhole)
{
    for (const char* model : {"Kelmar38", "Kelmar43", "Kelmar46", "Orbin"}) {
        serve(kKey);
        QFile file(QStringLiteral(":/drive/") + model);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << model;
        QString request = QString::fromUtf8(file.readAll());
        const int keys = request.count(QRegularExpression(QStringLiteral("<key [^>]*rc=\"[0-9]+\"[^>]*>\\s*<function")));
        request.replace(QStringLiteral("name=\"Button0\""), QStringLiteral("name=\"Button0\" action=\"set\""));
        apply(request.toStdString());
        const std::string matrix = library->image(17, 1);
        ASSERT_EQ(matrix.size(), 2u * 640) << model;
        // Key 159 always carries the marker; the templates leave it free.
        int written = 0;
        for (int k = 0; k < 159; ++k)
            written += matrix.compare(8 * k, 8, zeros(4)) != 0 ? 1 : 0;
        EXPECT_EQ(written, keys) << model << ": keys written against keys with a function";
        EXPECT_EQ(events.events().size(), 1) << model << " was not answered; log: " << log();
    }
}

}  // namespace

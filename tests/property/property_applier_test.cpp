// The property applier's golden table: each row is a request (with presets in
// the simulated device and files in the screen folder) and the library calls,
// pauses and page events it must give.
#include "simulated_tarnlink.h"

#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/appliers/property_applier.h"
#include "device_functions/appliers/screen_folder.h"
#include "platform/sleep.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kKey = "TJN-ZKC-V1.2.0";
const char* const kEcho = "<echo>";  // the request text, unchanged

std::string repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// The bytes from..from+count-1 of the converted test image, whose byte i is i & 0xFF.
std::string ramp(int from, int count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (int i = from; i < from + count; ++i) {
        hex += digits[(i & 0xFF) >> 4];
        hex += digits[i & 0x0F];
    }
    return hex;
}

std::string document(const std::string& usbId, const std::string& body)
{
    return "<configuration Ver=\"K2.0\"><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"" + usbId + "\"/>" + body +
           "</configuration>";
}

// A read-back answer: the document saved one element a line, tab-indented,
// without its declaration (the line break behind it stays).
std::string answer(const std::string& lines)
{
    return std::string("\n<configuration Ver=\"K2.0\">\n\t<key name=\"UsbId\" index=\"1\" length=\"4\" value=\"") + kKey +
           "\" />\n" + lines + "</configuration>\n";
}

// MD5 of "abc" (900150983cd24fb0d6963f7d28e17f72), last byte first.
const std::string kAbcDigest = "727fe1287d3f96d6b04fd23c98500190";

struct Golden {
    std::string name;
    std::string body;                // the document's elements after the UsbId key
    std::vector<std::string> calls;  // "<entry> <index> <length> <bytes>"
    std::string reply;               // kEcho, a read-back text, or "" for no page event
    std::vector<int> pauses = {};
    std::map<int, std::string> presets = {};
    std::string usbId = kKey;
    std::string filedAs = kKey;  // the device map's key; "" = not attached
    int failWrite = 0;           // the nth property write fails in the library
    bool screenImage = false;    // screen/logo.png holds "abc"
    int convertedBytes = -1;     // size of screen/temp_abc.bin; -1: none
    std::string logged = "";     // a text the log must hold afterwards
    std::string request = "";    // the whole request, in place of usbId + body
    int failRead = 0;            // the nth property read fails in the library
};

// Failure messages name the row instead of dumping its bytes.
void PrintTo(const Golden& row, std::ostream* out) { *out << row.name; }

std::vector<Golden> goldenRows()
{
    const std::string lightDefault = "<light index=\"160\" length=\"1\"><mode index=\"3\" name=\"Default\" length=\"1\" "
                                     "action=\"set\"><key name=\"LightSpeed\" index=\"164\" length=\"1\" value=\"10\" "
                                     "action=\"set\"/><key name=\"LightRGB\" index=\"166\" length=\"3\" value=\"00FF80\" "
                                     "action=\"set\"/></mode></light>";
    const std::string profile2 = "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"2\" action=\"set\"/>";
    auto lightKey = [](const std::string& name, const std::string& index, const std::string& length,
                       const std::string& value) {
        return "<light index=\"160\" length=\"1\"><mode index=\"0\" name=\"Default\" action=\"set\"><key name=\"" + name +
               "\" index=\"" + index + "\" length=\"" + length + "\" value=\"" + value +
               "\" action=\"set\"/></mode></light>";
    };
    auto parameter = [](const std::string& name, const std::string& value) {
        return "<parameters><key name=\"" + name + "\" index=\"176\" value=\"" + value +
               "\" action=\"set\"/></parameters>";
    };
    auto button = [](const std::string& attributes, const std::string& function) {
        return "<key name=\"Button0\" index=\"11\" length=\"15\" " + attributes + " action=\"set\">" + function +
               "</key>";
    };
    const std::string playSettings =
        "playtype=\"1\" playcount=\"3\" playdelay=\"300\" burttonroute=\"2\" dynamicroutedown=\"1\" dynamicrouteup=\"1\"";
    auto screen = [](const std::string& action, const std::string& value) {
        return "<key name=\"GlobalScreen\" index=\"10\" length=\"16\" value=\"" + value + "\" action=\"" + action +
               "\"/>";
    };
    auto performance = [](const std::string& value) {
        return "<key name=\"GlobalPerformance\" index=\"7\" length=\"10\" value='" + value + "' action=\"set\"/>";
    };
    std::string lightUpKeys;
    for (int i = 0; i < 111; ++i)
        lightUpKeys += "<key name=\"A\" rgb=\"010203\"/>";
    const std::string dpiLevels = "<key name=\"Dpi2\" index=\"174\" x=\"800\" y=\"800\" sync=\"1\"/>"
                                  "<key name=\"Dpi3\" index=\"175\" x=\"1600\" y=\"800\" sync=\"1\"/>";

    std::vector<Golden> rows;
    // ---- ordered tests and how each ends ----
    rows.push_back({"ResetEndsTheRunBeforeEverything", "", {"Reset 2 0"}, ""});
    rows.back().request = "<configuration action=\"reset\"><key name=\"UsbId\" value=\"TJN-ZKC-V1.2.0\"/>"
                          "<key name=\"Route\" index=\"9\" value=\"1\" action=\"set\"/></configuration>";
    rows.push_back({"RouteWritesTheDecimalFormAndEnds",
                    "<key name=\"Route\" index=\"9\" length=\"1\" value=\"10\" action=\"set\"/>" + profile2,
                    {"dcWriteProperty 9 1 0a"},
                    ""});
    rows.push_back({"FullSpeedWritesAsIsAndEnds",
                    "<key name=\"FullSpeed\" index=\"10\" length=\"1\" value=\"10\" action=\"set\"/>" + profile2,
                    {"dcWriteProperty 10 1 10"},
                    ""});
    rows.push_back({"NothingMatchingEchoesTheRequest",
                    "<key name=\"SN\" index=\"3\" length=\"14\" value=\"1\"/><dpi index=\"171\" current=\"1\"/>",
                    {},
                    kEcho});
    rows.push_back({"UnparsableRequestDoesNothing", "", {}, ""});
    rows.back().request = "<configuration><key name=\"UsbId\" value=\"TJN-ZKC-V1.2.0\"/><light>";
    rows.push_back({"HibernateEndsBeforeTheSwitch",
                    "<key name=\"Hibernate\" index=\"8\" length=\"1\" value=\"1\" action=\"set\"/>"
                    "<key name=\"MoveLightSwitch\" index=\"9\" length=\"1\" value=\"1\" action=\"set\"/>",
                    {"dcWriteProperty 8 1 01"},
                    ""});
    rows.push_back({"KnobWritesAsIsAndEnds",
                    "<key name=\"GlobalKnob\" index=\"8\" length=\"1\" value=\"3\" action=\"set\"/>" + profile2,
                    {"dcWriteProperty 8 1 03"},
                    ""});

    // ---- light and lightLeft ----
    rows.push_back({"OldMouseFirmwareTakesTheModeNumberThenTheFirstKey",
                    lightDefault,
                    {"dcWriteProperty 160 1 03", "dcWriteProperty 164 1 10"},
                    kEcho});
    rows.back().usbId = "QWT-GMC-V1.1.0.6";
    rows.back().filedAs = "QWT-GMC-V1.1.0";
    rows.push_back({"OtherFirmwareTakesNoModeNumber", lightDefault, {"dcWriteProperty 164 1 10"}, kEcho});
    rows.push_back(
        {"LightColourBecomesThreeBytes", lightKey("LightRGB", "166", "3", "00FF80"), {"dcWriteProperty 166 3 00ff80"}, kEcho});
    rows.push_back({"ShortColourLeavesTheThirdByteZero",
                    lightKey("LightRGB", "166", "3", "00FF"),
                    {"dcWriteProperty 166 3 00ff00"},
                    kEcho});
    rows.push_back({"LightDirectionIsDecimal",
                    lightKey("LightDirection", "165", "1", "10"),
                    {"dcWriteProperty 165 1 0a"},
                    kEcho});
    rows.push_back({"UnknownLightKeyWritesNothing", lightKey("LightColorMode", "167", "1", "1"), {}, kEcho});
    rows.push_back({"PerKeyTableGoesToProperty201ThenShows",
                    "<light index=\"160\" length=\"1\"><mode index=\"1\" name=\"LightUp\" length=\"440\" "
                    "action=\"set\"><key name=\"A\" rgb=\"102030\"/><key name=\"NoSuchKey\" rgb=\"405060\"/>"
                    "</mode></light>",
                    {"dcWriteProperty 201 440 04102030" + std::string("00405060") + repeat("00", 432),
                     "dcWriteProperty 6 1 dc"},
                    kEcho});
    rows.push_back({"PerKeyTableLongerThanItsLengthIsRefused",
                    "<light><mode name=\"LightUp\" length=\"440\" action=\"set\">" + lightUpKeys + "</mode></light>",
                    {"dcWriteProperty 6 1 dc"},
                    "",
                    {},
                    {},
                    kKey,
                    kKey,
                    0,
                    false,
                    -1,
                    "Property write failed"});
    rows.push_back({"LeftZoneWritesItsModeNumberForEveryDevice",
                    "<lightLeft index=\"170\" length=\"1\"><mode index=\"2\" name=\"Default\" action=\"set\">"
                    "<key name=\"LightRGB\" index=\"169\" length=\"3\" value=\"A0B0C0\" action=\"set\"/></mode>"
                    "</lightLeft>",
                    {"dcWriteProperty 170 1 02", "dcWriteProperty 169 3 a0b0c0"},
                    kEcho});
    rows.push_back({"LeftZoneHasNoDirection",
                    "<lightLeft index=\"170\" length=\"1\"><mode name=\"Default\" action=\"set\">"
                    "<key name=\"LightDirection\" index=\"168\" length=\"1\" value=\"3\" action=\"set\"/></mode>"
                    "</lightLeft>",
                    {"dcWriteProperty 170 1 00"},
                    kEcho});
    rows.push_back({"LeftZoneWithoutAttributesIsNotWritten", "<lightLeft><mode action=\"set\"/></lightLeft>", {}, "",
                    {}, {}, kKey, kKey, 0, false, -1, "property is no number"});

    // ---- parameters ----
    rows.push_back({"SleepIsReducedToOneByte", parameter("sleep", "300"), {"dcWriteProperty 176 1 2c"}, kEcho});
    rows.push_back({"UnknownReportRateIsCode5", parameter("Reportrate", "300"), {"dcWriteProperty 176 1 05"}, kEcho});
    rows.push_back({"ReportRate1000IsCode3", parameter("Reportrate", "1000"), {"dcWriteProperty 176 1 03"}, kEcho});
    rows.push_back({"SensorAltitudeAsIs", parameter("SensorAltitude", "2"), {"dcWriteProperty 176 1 02"}, kEcho});
    rows.push_back({"ScreenSleepSendsAllThreeTimesAndSync",
                    "<parameters><key name=\"sleep\" index=\"176\" value=\"10\"/><key name=\"sleepscreen\" "
                    "index=\"177\" value=\"300\" action=\"set\"/><key name=\"ratesscreen\" index=\"179\" "
                    "value=\"20\"/></parameters>",
                    {"dcWriteProperty 177 4 0a2c1400"},
                    kEcho});

    // ---- keys ----
    rows.push_back({"ProfileKeyAsIsThenPauseOnlyTheFirstSetKey",
                    profile2 + "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"3\" action=\"set\"/>",
                    {"dcWriteProperty 5 1 02"},
                    kEcho,
                    {100}});
    rows.push_back({"KeyAbove150IsNotWritten",
                    "<key name=\"Light\" index=\"151\" length=\"1\" value=\"2\" action=\"set\"/>",
                    {},
                    kEcho});
    rows.push_back({"MouseButtonTakesHeaderFormA",
                    button(playSettings, "<f type=\"MOUSE\" task=\"单击左键()\"/>"),
                    {"dcWriteProperty 11 15 010103000000000000000001010000"},
                    kEcho,
                    {100}});
    rows.push_back({"KeyboardKeyTakesHeaderFormB",
                    button("playtype=\"12\" playcount=\"3\" playdelay=\"300\" burttonroute=\"2\" "
                           "dynamicroutedown=\"1\" dynamicrouteup=\"1\"",
                           "<f type=\"KEYBOARD\" task=\"A\"/>"),
                    {"dcWriteProperty 11 15 0112032c010002000001010204" + std::string("0000")},
                    kEcho,
                    {100}});
    rows.push_back({"ButtonWithoutFunctionSendsZeroFunction",
                    button(playSettings, ""),
                    {"dcWriteProperty 11 15 0101032c010002000001010000" + std::string("0000")},
                    kEcho,
                    {100}});
    rows.push_back({"MacroBringsPlaySettingsAndHeader",
                    button("playtype=\"9\"",
                           "<f type=\"Macro\" task=\"键盘按下(A)延迟(50)键盘弹起(A):1|50|2\"/>"),
                    {"dcWriteProperty 11 24 010102320000000000000004b50900840400063200040400"},
                    kEcho,
                    {100}});
    rows.push_back({"MacroOfMoreThan255ItemsIsNotWritten",
                    button("", "<f type=\"Macro\" task=\"" + repeat("延迟(10)", 86) + ":1|0|1\"/>"),
                    {},
                    "",
                    {},
                    {},
                    kKey,
                    kKey,
                    0,
                    false,
                    -1,
                    "macro of 258 items"});
    rows.push_back({"UpperCaseMacroKeepsItsTrailingItemAndIsRefused",
                    button("", "<f type=\"MACRO\" task=\"键盘按下(A):5|6|7\"/>"),
                    {},
                    "",
                    {100}});
    rows.push_back({"FirstSetKeyGetsAKeyRecordBeforeTheSwitchValue",
                    "<key name=\"MoveLightSwitch\" index=\"9\" length=\"1\" value=\"1\" action=\"set\"/>",
                    {"dcWriteProperty 9 15 010000000000000000000000000000", "dcWriteProperty 9 1 01"},
                    kEcho,
                    {100}});
    rows.push_back({"KeyIndexThatIsNoNumberIsNotWritten",
                    "<key name=\"MoveLightSwitch\" index=\"x9\" length=\"1\" value=\"1\" action=\"set\"/>",
                    {},
                    "",
                    {100}});
    // A key without any index is no property: picked, not written, not a failure.
    rows.push_back({"KeyWithoutIndexIsSkipped",
                    "<key name=\"Power\" value=\"\" action=\"set\"/><key name=\"Power\" action=\"delete\"/>"
                    "<key name=\"Button1\" index=\"12\" action=\"delete\"/>",
                    {},
                    kEcho});
    rows.push_back({"KeyWithAnEmptyIndexIsNotWritten",
                    "<key name=\"Button0\" index=\"\" length=\"15\" action=\"set\"/>",
                    {},
                    "",
                    {100},
                    {},
                    kKey,
                    kKey,
                    0,
                    false,
                    -1,
                    "property is no number"});
    rows.push_back({"KeyRoutes",
                    "<key name=\"Button1\" index=\"12\" burttonroute=\"3\" dynamicroutedown=\"10\" "
                    "dynamicrouteup=\"1\" action=\"conf\"/>",
                    {"dcWriteProperty 12 15 020000000003000000" + std::string("0a01000000") + "00"},
                    kEcho});
    rows.push_back({"KeyOverride",
                    "<key name=\"Button1\" index=\"12\" action=\"over\"/>",
                    {"dcWriteProperty 12 15 0201" + repeat("00", 13)},
                    kEcho});
    rows.push_back({"KeyDelete",
                    "<key name=\"Button1\" index=\"12\" action=\"delete\"/>",
                    {"dcWriteProperty 12 15 " + repeat("00", 15)},
                    kEcho});

    // ---- DPI ----
    rows.push_back({"DpiSetWritesTheLevelThenItsPair",
                    "<dpi index=\"171\" count=\"4\" current=\"3\" action=\"set\">" + dpiLevels + "</dpi>",
                    {"dcWriteProperty 171 1 03", "dcWriteProperty 175 8 0120002000000000"},
                    kEcho,
                    {100}});
    rows.push_back({"DpiSetWithoutItsLevelKeyWritesNoPair",
                    "<dpi index=\"171\" count=\"4\" current=\"4\" action=\"set\">" + dpiLevels + "</dpi>",
                    {"dcWriteProperty 171 1 04"},
                    "",
                    {100},
                    {},
                    kKey,
                    kKey,
                    0,
                    false,
                    -1,
                    "property is no number"});
    rows.push_back({"DpiReadBackWithoutReportKeepsTheRequestValues",
                    "<dpi index=\"171\" count=\"4\" current=\"2\" action=\"get\">" + dpiLevels +
                        "</dpi><parameters><key name=\"Reportrate\" index=\"170\" value=\"1000\" "
                        "action=\"set\"/></parameters>",
                    {"dcWriteProperty 170 1 03", "dcWriteProperty 171 1 05", "dcWriteProperty 178 1 05"},
                    answer("\t<dpi index=\"171\" count=\"4\" current=\"2\" >\n"
                           "\t\t<key name=\"Dpi2\" index=\"174\" x=\"800\" y=\"800\" sync=\"1\" />\n"
                           "\t\t<key name=\"Dpi3\" index=\"175\" x=\"1600\" y=\"800\" sync=\"1\" />\n"
                           "\t</dpi>\n\t<parameters>\n"
                           "\t\t<key name=\"Reportrate\" index=\"170\" value=\"1000\"  />\n\t</parameters>\n"),
                    {100, 100}});

    // ---- performance ----
    rows.push_back({"PerformanceRoundsToHundredthsAndEnds",
                    performance("[\"12.34\",\"3600\",\"0\",\"45.67\",\"1\"]") + profile2,
                    {"dcWriteProperty 7 10 220c3c030000432d0001"},
                    ""});
    rows.push_back({"PerformanceWithThreeFiguresAndANegativeOne",
                    performance("[\"-1.5\",\"2000\",\"7\"]"),
                    {"dcWriteProperty 7 10 ceff0002000700000000"},
                    ""});
    rows.push_back({"PerformanceFiguresThatAreNoTextsReadAsZero",
                    performance("[1,2,3,4,5]"),
                    {"dcWriteProperty 7 10 " + repeat("00", 10)},
                    ""});
    rows.push_back({"PerformanceThatIsNoArrayIsRefused", performance("12"), {}, ""});

    // ---- screen image ----
    Golden upload{"UploadOf500BytesTakesThreePackets",
                  screen("set", "screen/logo.png"),
                  {"dcWriteProperty 10 16 " + kAbcDigest, "dcReadProperty 10 1",
                   "dcWriteProperty 10 251 00" + ramp(0, 250), "dcWriteProperty 10 251 00" + ramp(250, 250),
                   "dcWriteProperty 10 1 01"},
                  "",
                  {300, 300, 300}};
    upload.screenImage = true;
    upload.convertedBytes = 500;
    rows.push_back(upload);
    upload.name = "UploadOf251BytesEndsWithAShortPacket";
    upload.convertedBytes = 251;
    upload.calls = {"dcWriteProperty 10 16 " + kAbcDigest, "dcReadProperty 10 1",
                    "dcWriteProperty 10 251 00" + ramp(0, 250), "dcWriteProperty 10 2 01fa"};
    upload.pauses = {300, 300};
    rows.push_back(upload);
    upload.name = "UploadOfAnEmptyImageSendsTheMarkerAlone";
    upload.convertedBytes = 0;
    upload.calls = {"dcWriteProperty 10 16 " + kAbcDigest, "dcReadProperty 10 1", "dcWriteProperty 10 1 01"};
    upload.pauses = {300};
    rows.push_back(upload);
    upload.name = "UploadWithoutConvertedImageEndsAfterTheDigest";
    upload.convertedBytes = -1;
    upload.calls = {"dcWriteProperty 10 16 " + kAbcDigest, "dcReadProperty 10 1"};
    upload.pauses = {};
    rows.push_back(upload);
    for (const char* outside : {"logo.png", "screen/../screen/logo.png", "screen/", "screen/a b"}) {
        upload.name = std::string("NameOutsideTheScreenFolderHasNoDigest_") + std::to_string(rows.size());
        upload.body = screen("set", outside);
        upload.calls = {"dcWriteProperty 10 16 " + repeat("00", 16), "dcReadProperty 10 1"};
        rows.push_back(upload);
    }
    Golden removal{"ScreenDeleteGoesOnToTheKeys",
                   screen("del", "screen/logo.png") + profile2,
                   {"dcWriteProperty 10 17 " + kAbcDigest + "00", "dcWriteProperty 5 1 02"},
                   kEcho,
                   {100}};
    removal.screenImage = true;
    rows.push_back(removal);

    // ---- read-backs ----
    rows.push_back({"ElectricityReadsTwoBytes",
                    "<key name=\"Electricity\" index=\"7\" length=\"1\" value=\"\" action=\"set\"/>",
                    {"dcReadProperty 7 2"},
                    answer("\t<key name=\"Electricity\" index=\"7\" length=\"1\" value=\"87,1\"  />\n"),
                    {},
                    {{7, "5701"}}});
    // A read the device does not answer gives the page no value: the
    // battery's and the reset flag's answers are that one value, the light's
    // four values are one answer, so none is sent and the page says that the
    // device did not answer.
    rows.push_back({"ElectricityOfADeviceThatLeftIsNotAnswered",
                    "<key name=\"Electricity\" index=\"7\" length=\"2\" value=\"5,5\" action=\"set\"/>",
                    {},
                    "",
                    {},
                    {},
                    kKey,
                    "",
                    0,
                    false,
                    -1,
                    "Property read failed"});
    const std::string lightGet = "<light index=\"160\" length=\"1\"><mode index=\"0\" name=\"Default\" "
                                 "action=\"get\"><key name=\"LightMode\" value=\"0\"/><key name=\"LightBrightness\" "
                                 "value=\"0\"/><key name=\"LightSpeed\" value=\"0\"/><key name=\"LightDirection\" "
                                 "value=\"0\"/></mode></light>";
    const std::vector<std::string> lightReads = {"dcReadProperty 162 1", "dcReadProperty 163 1",
                                                 "dcReadProperty 164 1", "dcReadProperty 165 1"};
    const struct {
        const char* name;
        std::string body;
        std::vector<std::string> calls;
        int failingRead;
    } unanswered[] = {
        {"ElectricityReadFailingIsNotAnswered",
         "<key name=\"Electricity\" index=\"7\" length=\"2\" value=\"\" action=\"set\"/>", {"dcReadProperty 7 2"}, 1},
        {"ResetFlagReadFailingIsNotAnswered",
         "<key name=\"ResetFlg\" index=\"8\" length=\"1\" value=\"1\" action=\"get\"/>", {"dcReadProperty 8 1"}, 1},
        {"LightReadBackWithOneFailedReadIsNotAnswered", lightGet, lightReads, 2},
        {"LightReadBackWithItsLastReadFailedIsNotAnswered", lightGet, lightReads, 4},
    };
    for (const auto& u : unanswered) {
        rows.push_back({u.name, u.body, u.calls, "", {}, {{7, "5701"}, {8, "03"}, {162, "02"}, {163, "04"}, {164, "01"},
                        {165, "03"}}});
        rows.back().failRead = u.failingRead;
        rows.back().logged = "Property read failed";
    }
    rows.push_back({"ResetFlagComesFromProperty8",
                    "<key name=\"ResetFlg\" index=\"99\" length=\"1\" value=\"0\" action=\"get\"/>",
                    {"dcReadProperty 8 1"},
                    answer("\t<key name=\"ResetFlg\" index=\"99\" length=\"1\" value=\"3\"  />\n"),
                    {},
                    {{8, "03"}}});
    rows.push_back({"ResetFlagWithoutValueAttributeGetsNone",
                    "<key name=\"ResetFlg\" index=\"8\" length=\"1\" action=\"get\"/>",
                    {"dcReadProperty 8 1"},
                    answer("\t<key name=\"ResetFlg\" index=\"8\" length=\"1\"  />\n"),
                    {},
                    {{8, "03"}}});
    rows.push_back({"LightReadBackKeepsTheModeAction",
                    "<light index=\"160\" length=\"1\"><mode index=\"0\" name=\"Default\" length=\"1\" "
                    "action=\"get\"><key name=\"LightMode\" index=\"1\" value=\"0\"/><key name=\"LightBrightness\" "
                    "value=\"0\"/><key name=\"LightSpeed\" value=\"0\"/><key name=\"LightDirection\"/><key "
                    "name=\"LightRGB\" value=\"ff0000\" action=\"set\"/></mode></light>",
                    {"dcReadProperty 162 1", "dcReadProperty 163 1", "dcReadProperty 164 1", "dcReadProperty 165 1"},
                    answer("\t<light index=\"160\" length=\"1\">\n"
                           "\t\t<mode index=\"2\" name=\"Default\" length=\"1\" action=\"get\">\n"
                           "\t\t\t<key name=\"LightMode\" index=\"1\" value=\"2\" />\n"
                           "\t\t\t<key name=\"LightBrightness\" value=\"4\" />\n"
                           "\t\t\t<key name=\"LightSpeed\" value=\"1\" />\n"
                           "\t\t\t<key name=\"LightDirection\" />\n"
                           "\t\t\t<key name=\"LightRGB\" value=\"ff0000\"  />\n"
                           "\t\t</mode>\n\t</light>\n"),
                    {},
                    {{162, "02"}, {163, "04"}, {164, "01"}, {165, "03"}}});

    // ---- failed writes ----
    rows.push_back({"FailedWriteWithholdsTheEcho", profile2, {"dcWriteProperty 5 1 02"}, "", {100}, {}, kKey, kKey, 1,
                    false, -1, "Property write failed"});
    rows.push_back({"ReadBackAnswersAfterAFailedWrite",
                    screen("del", "screen/logo.png") +
                        "<key name=\"ResetFlg\" index=\"8\" length=\"1\" value=\"1\" action=\"get\"/>",
                    {"dcWriteProperty 10 17 " + repeat("00", 17), "dcReadProperty 8 1"},
                    answer("\t<key name=\"GlobalScreen\" index=\"10\" length=\"16\" value=\"screen/logo.png\" "
                           "action=\"del\" />\n\t<key name=\"ResetFlg\" index=\"8\" length=\"1\" value=\"0\"  />\n"),
                    {},
                    {},
                    kKey,
                    kKey,
                    1});
    rows.push_back({"DeviceThatLeftGetsNoEcho", lightKey("LightSpeed", "164", "1", "5"), {}, "", {}, {}, kKey, ""});
    rows.push_back({"PacketLongerThanTheBufferIsRefused",
                    "<key name=\"CurProfile\" index=\"5\" length=\"3000\" value=\"" + repeat("1,", 2999) +
                        "1\" action=\"set\"/>",
                    {},
                    "",
                    {100}});
    return rows;
}

class PropertyApplierTest : public ::testing::TestWithParam<Golden> {
protected:
    static void SetUpTestSuite()
    {
        initDriveResources();
        library = new SimulatedTarnlink;
        thread = new QThread;
        handler = new device_data_handler(thread);
        handler->loadKeyCodeTable(QStringLiteral(":/drive/D2.0"));
        device = new DeviceFunctions;
    }
    static void TearDownTestSuite()
    {
        thread->quit();
        thread->wait();
        delete device;
        delete handler;
        delete thread;
        delete library;
        setActiveDeviceMap(nullptr);
        setScreenFolder(QString());
    }

    // The applier's run as the dispatcher starts it: the key table first.
    static void apply(const QString& request)
    {
        handler->loadKeyTableDocument(QStringLiteral("D2.0"));
        property_applier(*handler, *device).run(request);
    }

    static SimulatedTarnlink* library;
    static QThread* thread;
    static device_data_handler* handler;
    static DeviceFunctions* device;
};

SimulatedTarnlink* PropertyApplierTest::library = nullptr;
QThread* PropertyApplierTest::thread = nullptr;
device_data_handler* PropertyApplierTest::handler = nullptr;
DeviceFunctions* PropertyApplierTest::device = nullptr;

TEST_P(PropertyApplierTest, GivesItsCallsPausesAndPageEvents)
{
    const Golden& row = GetParam();
    ASSERT_TRUE(library->ready()) << "the simulated library of " RAVELIN_APP_DIR " lacks its test controls";
    library->serve(row.presets);
    if (row.failWrite > 0)
        library->fail("dcWriteProperty", row.failWrite);
    if (row.failRead > 0)
        library->fail("dcReadProperty", row.failRead);

    device_map devices;
    if (!row.filedAs.empty())
        devices.replace({{QString::fromStdString(row.filedAs), QJsonObject{{"DevicePath", SimulatedTarnlink::kDevicePath}}}});
    setActiveDeviceMap(&devices);

    QTemporaryDir screen;
    setScreenFolder(screen.path());
    if (row.screenImage) {
        QFile image(screen.filePath("logo.png"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write("abc");
    }
    const QString converted = screen.filePath("temp_abc.bin");
    if (row.convertedBytes >= 0) {
        QFile file(converted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(row.convertedBytes, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i & 0xFF);
        file.write(bytes);
    }

    RecordingPageEvents events;
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper sleeps(&sleeper);
    logRingReset();

    const std::string requestText = row.request.empty() ? document(row.usbId, row.body) : row.request;
    const QString request = QString::fromStdString(requestText);
    apply(request);

    EXPECT_EQ(library->calls(), row.calls);
    EXPECT_EQ(sleeper.pauses(), row.pauses);
    QVector<RecordedPageEvent> expected;
    if (row.reply == kEcho)
        expected.push_back({"OnNotifySaveXml", {request}});
    else if (!row.reply.empty())
        expected.push_back({"OnNotifySaveXml", {QString::fromStdString(row.reply)}});
    EXPECT_EQ(events.events(), expected) << (events.events().isEmpty() ? "" : events.events()[0].values.value(0).toStdString());
    if (!row.logged.empty()) {
        std::vector<char> log(kLogRingSize);
        logRingDrain(log.data(), kLogRingSize);
        EXPECT_NE(std::string(log.data()).find(row.logged), std::string::npos) << "log: " << log.data();
    }
    if (row.convertedBytes >= 0 && row.calls.size() > 2) {
        EXPECT_FALSE(QFile::exists(converted)) << "the converted image is deleted once it is read";
    }
    setActiveDeviceMap(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Golden, PropertyApplierTest, ::testing::ValuesIn(goldenRows()),
                         [](const ::testing::TestParamInfo<Golden>& info) { return info.param.name; });

}  // namespace

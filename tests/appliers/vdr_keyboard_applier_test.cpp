// The VDR keyboard applier's golden table: each row a request (with presets
// in the simulated keyboard) and the library calls, pauses, echo and log it
// must give.
#include "applier_fixture.h"

namespace {

const char* const kKey = "VDR-ZKC-V1.1.0";

std::string zeros(int bytes) { return std::string(2 * bytes, '0'); }

struct VdrRow {
    std::string name;
    std::string body;
    std::vector<std::string> calls;  // "<entry> <index> <length> <bytes>"
    std::vector<int> pauses;
    bool echo;
    std::map<int, std::string> presets = {};
    std::string logged = "";     // a text the log must hold
    std::string usbId = kKey;
    std::string failEntry = "";  // every call of this entry fails
    std::string request = "";    // the whole request, in place of usbId + body
};

void PrintTo(const VdrRow& row, std::ostream* out) { *out << row.name; }

std::string button(const std::string& index, const std::string& play, const std::string& type,
                   const std::string& task)
{
    return "<key name=\"Button\" index=\"" + index + "\" length=\"15\" " + play + " action=\"set\"><function type=\"" +
           type + "\" task=\"" + task + "\"/></key>";
}

std::string lightMode(const std::string& index, const std::string& children)
{
    return "<light index=\"160\" length=\"1\"><mode index=\"" + index + "\" name=\"LightUp\" length=\"440\" "
           "action=\"set\">" + children + "</mode></light>";
}

// The probes of the macro slots from..to, each an empty-check read.
std::vector<std::string> probes(int from, int to)
{
    std::vector<std::string> calls;
    for (int slot = from; slot <= to; ++slot)
        calls.push_back("dcReadProperty " + std::to_string(slot) + " 200");
    return calls;
}

std::vector<std::string> clears()
{
    std::vector<std::string> calls;
    for (int slot = 181; slot <= 200; ++slot)
        calls.push_back("dcWriteProperty " + std::to_string(slot) + " 200 " + zeros(200));
    return calls;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<int> pausesOf(int first, std::vector<int> middle, int last)
{
    middle.insert(middle.begin(), first);
    if (last)
        middle.push_back(last);
    return middle;
}

std::vector<VdrRow> rows()
{
    const std::string macro = u8"键盘按下(A)键盘弹起(A):1|300|2";
    // Play type 1, count 2, delay 300 (2c 01), then the header and the events of A down and up.
    auto macroRecord = [](const std::string& slot) {
        return "dcWritePropertyForVDR 20 21 0101022c01000000000000" + std::string("04") + slot + "0600" + "840400040400";
    };
    std::map<int, std::string> allUsed;
    for (int slot = 181; slot <= 200; ++slot)
        allUsed[slot] = "01";
    std::string tooManyKeys, tenThousandKeys;
    for (int i = 0; i < 111; ++i)
        tooManyKeys += "<key name=\"A\" rgb=\"010203\"/>";
    for (int i = 0; i < 10000; ++i)
        tenThousandKeys += "<key name=\"B\" rgb=\"010203\"/>";

    std::vector<VdrRow> r;
    r.push_back({"ResetOnlyResets", "", {"Reset 2 0"}, {}, false});
    r.back().request = configuration(kKey, button("20", "", "KEYBOARD", "A"), " action=\"reset\"");
    r.push_back({"ModeBelow100EndsTheRunWithoutEcho",
                 "<light index=\"160\" length=\"1\"><mode index=\"2\" name=\"RGB\" action=\"set\"/></light>" +
                     button("20", "", "KEYBOARD", "A"),
                 {"dcWritePropertyForVDR 160 1 02"},
                 {},
                 false});
    r.push_back({"Mode100WritesTheColourTableToItsProperty",
                 lightMode("100", "<key name=\"A\" rgb=\"FF0000\"/><key name=\"B\" rgb=\"00FF80\"/>"),
                 {"dcWritePropertyForVDR 160 1 64", "dcWritePropertyForVDR 100 440 04ff00000500ff80" + zeros(432)},
                 {},
                 true});
    r.push_back({"ProfileKeyWritesItsValueAsIs",
                 "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"2\" action=\"set\"/>",
                 {"dcWritePropertyForVDR 5 1 02"},
                 {100},
                 true});
    r.push_back({"KeyAbove150IsLeftButTheDeletionRuns",
                 button("151", "", "KEYBOARD", "A") + "<key name=\"Button9\" index=\"20\" action=\"delete\"/>",
                 {"dcWriteProperty 20 15 " + zeros(15)},
                 {},
                 true});
    r.push_back({"KeyboardKeyRecord",
                 button("20", "playtype=\"0\" playcount=\"1\"", "KEYBOARD", "A"),
                 {"dcWritePropertyForVDR 20 15 010001000000000000000002040000"},
                 {100, 100},
                 true});
    r.push_back({"MacroTakesTheFirstFreeSlotAndItsPlaySettings",
                 button("20", "playtype=\"0\" playcount=\"9\"", "Macro", macro),
                 probes(181, 182) + std::vector<std::string>{macroRecord("b6")},
                 {100, 50, 100},
                 true,
                 {{181, "01"}}});
    r.push_back({"MacroForTheIdInLowerCaseStillGetsItsHeader",
                 button("20", "", "Macro", macro),
                 probes(181, 181) + std::vector<std::string>{macroRecord("b5")},
                 {100, 100},
                 true});
    r.back().usbId = "vdr-zkc-v1.1.0";
    r.push_back({"AllSlotsUsedAreClearedThenTheFirstIsTaken",
                 button("20", "", "Macro", macro),
                 probes(181, 200) + clears() + probes(181, 181) + std::vector<std::string>{macroRecord("b5")},
                 pausesOf(100, std::vector<int>(20, 50), 100),
                 true,
                 allUsed});
    // ---- where the keyboard could not do what the page asked: logged, no echo ----
    r.push_back({"NoSlotAfterClearingWritesNoKey",
                 button("20", "", "Macro", macro),
                 probes(181, 200) + clears() + probes(181, 200),
                 pausesOf(100, std::vector<int>(40, 50), 0),
                 false,
                 allUsed,
                 "no free macro slot"});
    r.back().failEntry = "dcWriteProperty";
    r.push_back({"MacroOfMoreThan255ItemsIsNotWritten",
                 button("20", "", "Macro", repeated(u8"键盘按下(A)", 86) + ":1|0|1"),
                 {},
                 {100},
                 false,
                 {},
                 "macro of 258 items is too long"});
    r.push_back({"MacroDelayBeyond16BitsIsRefused",
                 button("20", "", "Macro", u8"键盘按下(A):1|70000|1"),
                 {},
                 {100},
                 false,
                 {},
                 "macro delay \"70000\""});
    r.push_back({"PlayCountBeyondOneByteIsRefused",
                 button("20", "playcount=\"300\"", "KEYBOARD", "A"),
                 {},
                 {100},
                 false,
                 {},
                 "play count \"300\""});
    r.push_back({"KeyIndexOutOfRangeIsRefused",
                 button("-3", "", "KEYBOARD", "A"),
                 {},
                 {100, 100},
                 false,
                 {},
                 "property \"-3\" is no property number"});
    r.push_back({"ProfileTheKeyboardLacksIsRefused",
                 "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"7\" action=\"set\"/>",
                 {},
                 {100},
                 false,
                 {},
                 "Profile \"7\" refused"});
    r.push_back({"ModeThatIsNoNumberEndsTheRun", lightMode("x", ""), {}, {}, false, {}, "Lighting mode \"x\" refused"});
    r.push_back({"ColourTableOfMoreThan110KeysIsRefused",
                 lightMode("100", tooManyKeys),
                 {"dcWritePropertyForVDR 160 1 64"},
                 {},
                 false,
                 {},
                 "Property write failed: device VDR-ZKC-V1.1.0, property 100"});
    r.push_back({"TenThousandColourKeys", lightMode("100", tenThousandKeys), {"dcWritePropertyForVDR 160 1 64"}, {}, false});
    r.push_back({"UnknownColourKeyIsLeftOut",
                 lightMode("101", "<key name=\"NoSuchKey\" rgb=\"405060\"/><key name=\"A\" rgb=\"102030\"/>"),
                 {"dcWritePropertyForVDR 160 1 65", "dcWritePropertyForVDR 101 440 04102030" + zeros(436)},
                 {},
                 false,
                 {},
                 "Per-key colour of \"NoSuchKey\" not written"});
    r.push_back({"FailedWriteHoldsTheEchoBack",
                 button("20", "playtype=\"0\" playcount=\"1\"", "KEYBOARD", "A"),
                 {"dcWritePropertyForVDR 20 15 010001000000000000000002040000"},
                 {100, 100},
                 false,
                 {},
                 "Property write failed"});
    r.back().failEntry = "dcWritePropertyForVDR";
    r.push_back({"KeyWithoutIndexIsNoProperty",
                 "<key name=\"Power\" value=\"\" action=\"set\"/>" + button("20", "", "KEYBOARD", "A"),
                 {},
                 {},
                 true});
    r.push_back({"UnparsableRequestDoesNothing", "", {}, {}, false});
    r.back().request = configuration(kKey, "<light>");
    return r;
}

class VdrKeyboardApplierTest : public ApplierTest, public ::testing::WithParamInterface<VdrRow> {};

TEST_P(VdrKeyboardApplierTest, GivesItsCallsPausesAndEcho)
{
    const VdrRow& row = GetParam();
    serve(kKey, row.presets);
    if (!row.failEntry.empty())
        library->fail(row.failEntry.c_str(), 0);
    const std::string request = row.request.empty() ? configuration(row.usbId, row.body) : row.request;
    apply(request);

    EXPECT_EQ(library->calls(), row.calls);
    EXPECT_EQ(sleeper.pauses(), row.pauses);
    QVector<RecordedPageEvent> expected;
    if (row.echo)
        expected.push_back({"OnNotifySaveXml", {QString::fromStdString(request)}});
    EXPECT_EQ(events.events(), expected);
    expectLogged(row.logged);
}

INSTANTIATE_TEST_SUITE_P(Golden, VdrKeyboardApplierTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<VdrRow>& info) { return info.param.name; });

}  // namespace

// The PZO mouse applier's golden table (each row a request and the library
// calls and log it must give; these mice never answer the page), and the
// key-function download as the nine-text slot reaches it.
#include "applier_fixture.h"

#include <QObject>

namespace {

const char* const kKey = "PZO-ZMC-V1.2.0";
const std::string kCleared = "000000000000000000000000000000";

struct PzoRow {
    std::string name;
    std::string body;
    std::vector<std::string> calls;
    std::string logged = "";
    std::string root = "";
};

void PrintTo(const PzoRow& row, std::ostream* out) { *out << row.name; }

std::string profile(const std::string& value)
{
    return "<key name=\"CurProfile\" index=\"5\" length=\"1\" " + value + "/>";
}

std::string button(const std::string& index, const std::string& play, const std::string& type,
                   const std::string& task, const std::string& action = "set")
{
    return "<key name=\"Button\" index=\"" + index + "\" length=\"15\" " + play + " action=\"" + action +
           "\"><function type=\"" + type + "\" task=\"" + task + "\"/></key>";
}

std::vector<PzoRow> rows()
{
    const std::string click = u8"单击左键()";
    std::vector<PzoRow> r;
    r.push_back({"ResetOnlyResets", profile("value=\"1\"") + button("11", "", "MOUSE", click), {"Reset 2 0"}, "",
                 " action=\"reset\""});
    r.push_back({"DeletionEndsTheRun",
                 profile("value=\"1\"") + button("12", "", "MOUSE", click) + button("11", "", "MOUSE", click, "delete") +
                     button("13", "", "MOUSE", click, "delete"),
                 {"dcWriteProperty 11 15 " + kCleared}});
    r.push_back({"LeftClickInProfile2IgnoresThePlaySettings",
                 profile("value=\"2\"") + button("11", "playtype=\"3\" playcount=\"4\"", "MOUSE", click),
                 {"dcWriteProperty 17 15 010000000000000000000001010000"}});
    r.push_back({"CombinationTakesPlayTypeAsWrittenAndCountInHex",
                 profile("value=\"1\"") + button("12", "playtype=\"1\" playcount=\"10\"", "KEYBOARD", "Ctrl+A"),
                 {"dcWriteProperty 12 15 01010a000000000000000002010400"}});
    r.push_back({"MacroGoesToItsProfileSlot",
                 profile("value=\"1\"") +
                     button("11", "playtype=\"2\" playcount=\"1\"", "MACRO", u8"键盘按下(A)延迟(50)键盘弹起(A)"),
                 {"dcWriteProperty 11 24 010201000000000000000004650900840400063200040400"}});
    r.push_back({"UnknownTypeClearsTheButton", profile("value=\"1\"") + button("11", "", "FOO", "A"),
                 {"dcWriteProperty 11 15 " + kCleared}});
    r.push_back({"ProfileKeyWritesNothing",
                 profile("value=\"1\" action=\"set\"") + button("151", "", "MOUSE", click), {}});
    r.push_back({"KeyAbove150WritesNothing", profile("value=\"1\"") + button("151", "", "MOUSE", click), {}});
    // ---- refused, logged: the button of another profile or macro would be hit ----
    r.push_back({"ProfileWithoutValueIsRefused", profile("") + button("11", "", "MOUSE", click), {},
                 "profile \"\" is none of 1 to 4"});
    r.push_back({"ProfileTheMouseLacksIsRefused", profile("value=\"5\"") + button("11", "", "MOUSE", click), {},
                 "profile \"5\" is none of 1 to 4"});
    r.push_back({"PlayTypeOfSeveralItemsIsRefused",
                 profile("value=\"1\"") + button("12", "playtype=\"1,ff\"", "KEYBOARD", "A"), {},
                 "play type \"1,ff\" is more than one item"});
    r.push_back({"MacroOfMoreThan255ItemsIsRefused",
                 profile("value=\"1\"") + button("11", "", "MACRO", repeated(u8"键盘按下(A)", 86)), {},
                 "macro of 258 items is too long"});
    r.push_back({"MacroSlotPastTheLastPropertyIsRefused",
                 profile("value=\"4\"") + button("150", "", "MACRO", u8"键盘按下(A)"), {},
                 "macro slot 261 is past the last property"});
    return r;
}

class PzoApplierTest : public ApplierTest, public ::testing::WithParamInterface<PzoRow> {};

TEST_P(PzoApplierTest, GivesItsCallsAndNeverAnswers)
{
    const PzoRow& row = GetParam();
    serve(kKey);
    apply(configuration(kKey, row.body, row.root));
    EXPECT_EQ(library->calls(), row.calls);
    EXPECT_TRUE(events.events().isEmpty());
    expectLogged(row.logged);
}

INSTANTIATE_TEST_SUITE_P(Golden, PzoApplierTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<PzoRow>& info) { return info.param.name; });

// The nine-text slot runs the download in its turn and reports the device's
// answer; the seventh and ninth texts play no part.
TEST_F(ApplierTest, NineTextSlotDownloadsAndReportsTheResult)
{
    serve("PZO-ZMC-V1.1.0");
    QVector<bool> results;
    QObject::connect(handler, &device_data_handler::SigcallbackReasult, [&](bool ok) { results.push_back(ok); });
    auto download = [](const QString& property, const QString& profile) {
        ASSERT_TRUE(QMetaObject::invokeMethod(
            handler, "slot_writeDevice", Qt::DirectConnection, Q_ARG(QString, "pzo-zmc-v1.1.0"),
            Q_ARG(QString, property), Q_ARG(QString, profile), Q_ARG(QString, "A"), Q_ARG(QString, "keyboard"),
            Q_ARG(QString, "2"), Q_ARG(QString, "x"), Q_ARG(QString, "3"), Q_ARG(QString, "y")));
    };
    download("14", "1");
    library->fail("dcWriteProperty", 1);
    download("14", "1");
    download("300", "1");
    EXPECT_EQ(results, (QVector<bool>{true, false, false}));
    const std::string record = "dcWriteProperty 14 15 010302000000000000000002040000";
    EXPECT_EQ(library->calls(), (std::vector<std::string>{record, record}));
    QObject::disconnect(handler, &device_data_handler::SigcallbackReasult, nullptr, nullptr);
}

}  // namespace

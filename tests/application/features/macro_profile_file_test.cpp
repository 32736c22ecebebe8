#include "application/fake_page_command_host.h"
#include "features/macro_profile_file.h"
#include "shell/page_commands.h"
#include "platform/desktop/file_dialog.h"
#include "application/qt_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

namespace mpf = macro_profile_file;

QByteArray fromHex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(MacroProfileFileTest, TextIsStoredAsBase64BehindTheMagic)
{
    const std::pair<QString, const char*> cases[] = {
        {"abc", "0a0b0c0d00000004 59574a6a"},
        {"", "0a0b0c0d00000000"},
        {QString::fromUtf8("é"), "0a0b0c0d00000004 77366b3d"},
        {R"({"name":"combo1"})", "0a0b0c0d00000018 65794a755957316c496a6f6959323974596d3878496e303d"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = mpf::encode(c.first);
        EXPECT_EQ(bytes.toHex(), fromHex(c.second).toHex()) << qPrintable(c.first);
        EXPECT_EQ(mpf::decode(bytes), std::optional<QString>(c.first)) << qPrintable(c.first);
    }
}

TEST(MacroProfileFileTest, BadFilesAreRefusedAndOddPayloadsDecodeAsTheyDecode)
{
    const QByteArray abc = fromHex("0a0b0c0d0000000459574a6a");
    const std::pair<const char*, QByteArray> refused[] = {
        {"empty", QByteArray()},
        {"3 bytes", fromHex("0a0b0c")},
        {"magic only", fromHex("0a0b0c0d")},
        {"wrong magic", fromHex("0d0c0b0a0000000459574a6a")},
        {"length beyond the end", fromHex("0a0b0c0d0000000559574a6a")},
        {"length cut short", fromHex("0a0b0c0d0000")},
    };
    for (const auto& c : refused)
        EXPECT_EQ(mpf::decode(c.second), std::nullopt) << c.first;

    const std::pair<const char*, std::pair<QByteArray, QString>> decoded[] = {
        {"null payload", {fromHex("0a0b0c0dffffffff"), ""}},
        {"stray characters skipped", {fromHex("0a0b0c0d00000007") + "Y*W\nJj!", "abc"}},
        {"invalid UTF-8", {fromHex("0a0b0c0d00000004") + QByteArray("\xff\xfe", 2).toBase64(),
                           QString::fromUtf8("\xff\xfe", 2)}},
        {"bytes after the payload", {abc + "junk", "abc"}},
    };
    for (const auto& c : decoded)
        EXPECT_EQ(mpf::decode(c.second.first), std::optional<QString>(c.second.second)) << c.first;
}

TEST(MacroProfileFileTest, TheRenameRuleChangesOnlyTheFileName)
{
    struct Case {
        const char* chosen;
        const char* extension;
        const char* renamed;
    };
    const Case cases[] = {
        {"/m/combo1", ".macro", "/m/combo1.macro"},
        {"/m/x.macro.macro", ".macro", "/m/x.macro"},
        {"/m/x.macro", ".macro", "/m/x.macro"},
        {"/a.macro/x", ".macro", "/a.macro/x.macro"},
        {"/m/X.MACRO", ".macro", "/m/X.MACRO.macro"},
        {"/m/a.macrob", ".macro", "/m/ab.macro"},
        {"/m/p.profile", ".macro", "/m/p.profile.macro"},
        {"/m/p", ".profile", "/m/p.profile"},
        {"/m/p.profile", ".profile", "/m/p.profile"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mpf::savedPath(c.chosen, c.extension), QString(c.renamed)) << c.chosen;
}

// The four commands through answered dialogs, one step after another: the
// folder each dialog opens in follows the last file chosen.
TEST(MacroProfileCommandTest, SaveAndLoadThroughTheDialogs)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkpath("m") && dir.mkpath("d") && dir.mkpath("m/sub.macro"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString combo = R"({"name":"combo1","keys":[1,2]})";
    const QString profile = R"({"name":"p1"})";
    FakeHost host;
    PageCommands commands(host);
    rvl::AnsweringFileDialogs dialogs;
    auto file = [&](const char* name) { return dir.filePath(name); };
    auto bytesOf = [&](const char* name) {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };

    struct Step {
        const char* what;
        QJsonObject request;
        QString choose;     // null: no dialog may open; empty: cancel
        QString start;      // where the dialog opens (a save dialog: with the proposed name)
        const char* title;
        CommandAnswer answer;
        std::function<void()> check;
    };
    const Step steps[] = {
        {"save a macro: the Desktop first, its name proposed",
         {{"FuncName", "SaveCommand"}, {"CommandString", combo}}, file("m/combo1"), desktop + "/combo1",
         "导出", CommandAnswer::success("SaveCommand Success!"),
         [&] {
             EXPECT_EQ(bytesOf("m/combo1.macro"), mpf::encode(combo));
             EXPECT_EQ(bytesOf("m/combo1.macro").size(), 8 + combo.toUtf8().toBase64().size());
             EXPECT_FALSE(QFileInfo::exists(file("m/combo1")));
         }},
        {"load it back from the folder chosen last", {{"FuncName", "LoadCommand"}}, file("m/combo1.macro"),
         file("m"), "OpenFileDialog", CommandAnswer::success(combo), [] {}},
        {"a cancelled dialog: no answer", {{"FuncName", "LoadCommand"}}, "", file("m"), "OpenFileDialog",
         CommandAnswer::none(), [] {}},
        {"no CommandString: no dialog, no answer", {{"FuncName", "SaveCommand"}}, QString(), QString(), "",
         CommandAnswer::none(), [] {}},
        {"a name that is no plain file name is not proposed",
         {{"FuncName", "SaveCommand"}, {"CommandString", R"({"name":"../../x"})"}}, "", file("m") + "/", "导出",
         CommandAnswer::none(), [] {}},
        {"saved again under the name without its extension: the new text replaces the file",
         {{"FuncName", "SaveCommand"}, {"CommandString", "other"}}, file("m/combo1"), file("m") + "/", "导出",
         CommandAnswer::success("SaveCommand Success!"),
         [&] {
             EXPECT_EQ(bytesOf("m/combo1.macro"), mpf::encode("other"));
             EXPECT_FALSE(QFileInfo::exists(file("m/combo1")));
         }},
        {"and loads as the new text", {{"FuncName", "LoadCommand"}}, file("m/combo1.macro"), file("m"),
         "OpenFileDialog", CommandAnswer::success("other"), [] {}},
        {"a profile in another folder", {{"FuncName", "SaveProfile"}, {"CommandString", profile}},
         file("d/p1.macro"), file("m/p1"), "SaveProfile", CommandAnswer::success("Saveprofile Success!"),
         [&] { EXPECT_EQ(bytesOf("d/p1.macro.profile"), mpf::encode(profile)); }},
        {"a profile chosen in the macro dialog loads", {{"FuncName", "LoadCommand"}}, file("d/p1.macro.profile"),
         file("d"), "OpenFileDialog", CommandAnswer::success(profile), [] {}},
        {"an empty text saves 8 bytes", {{"FuncName", "SaveProfile"}, {"CommandString", ""}}, file("d/empty"),
         file("d/"), "SaveProfile", CommandAnswer::success("Saveprofile Success!"),
         [&] { EXPECT_EQ(bytesOf("d/empty.profile").toHex(), "0a0b0c0d00000000"); }},
        {"and loads as the empty text", {{"FuncName", "LoadProfile"}}, file("d/empty.profile"), file("d"),
         "LoadProfile", CommandAnswer::success(""), [] {}},
        {"a macro file chosen in the profile dialog loads", {{"FuncName", "LoadProfile"}}, file("m/combo1.macro"),
         file("d"), "LoadProfile", CommandAnswer::success("other"), [] {}},
        {"a folder in the way of the file: failure", {{"FuncName", "SaveCommand"}, {"CommandString", combo}},
         file("m/sub"), file("m/combo1"), "导出", CommandAnswer::failure("SaveCommand is failed!"), [] {}},
        {"a file that is no macro file", {{"FuncName", "LoadCommand"}}, file("m/no-such"), file("m"),
         "OpenFileDialog", CommandAnswer::failure("LoadCommand file failed!"), [] {}},
        {"a folder that cannot be written", {{"FuncName", "SaveCommand"}, {"CommandString", combo}},
         file("missing/combo1"), file("m/combo1"), "导出", CommandAnswer::failure("SaveCommand is failed!"),
         [&] { EXPECT_FALSE(QFileInfo::exists(file("missing"))); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int asked = dialogs.requests().size();
        if (!step.choose.isNull())
            dialogs.answer(step.choose.isEmpty() ? QStringList() : QStringList{step.choose});
        EXPECT_EQ(commands.dofunc(step.request.value("FuncName").toString(), step.request), step.answer);
        if (step.choose.isNull()) {
            EXPECT_EQ(dialogs.requests().size(), asked);
            continue;
        }
        ASSERT_EQ(dialogs.requests().size(), asked + 1);
        const rvl::FileDialogRequest request = dialogs.requests().last();
        EXPECT_EQ(request.start, step.start);
        EXPECT_EQ(request.title, QString::fromUtf8(step.title));
        const bool isSave = step.request.value("FuncName").toString().startsWith("Save");
        EXPECT_EQ(request.kind, isSave ? rvl::FileDialogRequest::Save : rvl::FileDialogRequest::Open);
        const bool isMacro = step.request.value("FuncName").toString().endsWith("Command");
        EXPECT_EQ(request.filter, QString(isMacro ? "macro(*.macro)" : "profile(*.profile)"));
        // A typed name gets the extension in the dialog, which then asks
        // before replacing that file.
        EXPECT_EQ(request.defaultSuffix, QString(!isSave ? "" : isMacro ? "macro" : "profile"));
        step.check();
    }
}

}  // namespace

// The real program saves a macro file and loads it back, its file dialogs
// answered through the dialog seam's answer file; saved again under the name
// without its extension, the macro file holds the new macro.
#include "features/macro_profile_file.h"
#include "program_fixture.h"

namespace {

class ProgramMacroFileTest : public ProgramTest {
protected:
    ProgramMacroFileTest() : ProgramTest(R"({"devices":[]})") {}
};

TEST_F(ProgramMacroFileTest, AMacroIsSavedAndLoadedBack)
{
    const QString files = dir_.filePath("files");
    ASSERT_TRUE(QDir().mkpath(files));
    QFile answers(dir_.filePath("dialog-answers.txt"));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
    answers.write((files + "/combo1\n" + files + "/combo1.macro\n" + files + "/combo1\n" + files + "/combo1.macro\n")
                      .toUtf8());
    answers.close();
    env_.insert("RAVELIN_FILE_DIALOG_ANSWERS", answers.fileName());

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString macro = QString::fromUtf8(R"({"name":"combo1","events":[{"key":"A","down":true,"delay":20}],"note":"宏"})");
    EXPECT_EQ(request(page, {{"FuncName", "SaveCommand"}, {"CommandString", macro}}), "success SaveCommand Success!");
    QFile saved(files + "/combo1.macro");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "no macro file";
    EXPECT_EQ(saved.readAll(), macro_profile_file::encode(macro));
    EXPECT_FALSE(QFile::exists(files + "/combo1"));

    EXPECT_EQ(request(page, {{"FuncName", "LoadCommand"}}), "success " + macro);

    const QString changed = R"({"name":"combo1","events":[{"key":"B","down":true,"delay":5}]})";
    EXPECT_EQ(request(page, {{"FuncName", "SaveCommand"}, {"CommandString", changed}}), "success SaveCommand Success!");
    EXPECT_EQ(request(page, {{"FuncName", "LoadCommand"}}), "success " + changed);
    EXPECT_EQ(QDir(files).entryList(QDir::Files), QStringList{"combo1.macro"});
}

}  // namespace

#include "common/plain_file_name.h"
#include "device_functions/appliers/screen_folder.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    bool plain;
};

TEST(PlainFileNameTest, TakesOnlyNamesOfFilesDirectlyInTheFolder)
{
    const NameCase cases[] = {
        {"Setup_2.1.exe", true},
        {"my macro.macro", true},  // blanks are fine in a file name
        {".hidden", true},         // a name, if a hidden one
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {"..\\..\\x", false},
        {"c:x", false},
        {"C:", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
    EXPECT_FALSE(isPlainFileName(QString("a") + QChar(0) + "b")) << "NUL";
    EXPECT_FALSE(isPlainFileName("a\nb")) << "line break";
}

TEST(PlainFileNameTest, ScreenNamesAlsoKeepTheConverterParametersIntact)
{
    const NameCase cases[] = {
        {"img1.png", true}, {"a b.png", false}, {"a&b", false}, {"a=b", false},
        {"a%20", false},    {"a\"b", false},    {"a'b", false}, {"../a.png", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(isPlainScreenFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

TEST(PlainFileNameTest, SuggestedNamesAreReducedToAPlainName)
{
    const std::pair<QString, QString> cases[] = {
        {"Setup_2.1.exe", "Setup_2.1.exe"},
        {"../../.bashrc", "bashrc"},
        {"/etc/cron.d/job", "job"},
        {"..\\..\\Startup\\run.bat", "run.bat"},
        {"c:evil.exe", "c_evil.exe"},
        {"...", "download"},
        {"..", "download"},
        {"a/", "download"},
        {"", "download"},
        {"  . name.bin", "name.bin"},
        {QString("bad") + QChar(0) + "name\n.bin", "bad_name_.bin"},
    };
    for (const auto& c : cases) {
        const QString reduced = plainFileName(c.first, "download");
        EXPECT_EQ(reduced, c.second) << c.first.toStdString();
        EXPECT_TRUE(isPlainFileName(reduced)) << c.first.toStdString();
    }
}

}  // namespace

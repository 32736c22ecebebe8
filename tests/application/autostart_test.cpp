#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A config folder of the test's own, so the user's autostart is never touched.
class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(configDir_.isValid());
        previous_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configDir_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }

    // The raw value of one key of the entry, as the session's autostart reads it.
    static QString value(const QString& key)
    {
        QFile file(rvl::autostartEntryPath());
        if (!file.open(QIODevice::ReadOnly))
            return "<no entry>";
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(key.toUtf8() + "="))
                return QString::fromUtf8(line.mid(key.size() + 1));
        return "<no key>";
    }

    QTemporaryDir configDir_;
    QByteArray previous_;
};

TEST_F(AutostartTest, OnWritesProgramPathOffKeepsEntryDisabledAndEmpty)
{
    EXPECT_EQ(rvl::autostartEntryPath(), configDir_.path() + "/autostart/RVLSetup.desktop");
    ASSERT_TRUE(rvl::setAutoRun(true, "/opt/rvl/Ravelin"));
    EXPECT_EQ(value("Exec"), "\"/opt/rvl/Ravelin\"");
    EXPECT_EQ(value("Hidden"), "<no key>");
    ASSERT_TRUE(rvl::setAutoRun(false, "/opt/rvl/Ravelin"));
    ASSERT_TRUE(QFile::exists(rvl::autostartEntryPath()));
    EXPECT_EQ(value("Exec"), "");
    EXPECT_EQ(value("Hidden"), "true");
    EXPECT_EQ(value("X-GNOME-Autostart-enabled"), "false");
}

TEST(AutostartExecTest, PathIsQuotedAndEscaped)
{
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/rvl/Ravelin", R"("/opt/rvl/Ravelin")"},
        {"/home/a b/Ravelin", R"("/home/a b/Ravelin")"},
        {R"(/x/"q"/$HOME/`id`)", R"("/x/\\"q\\"/\\$HOME/\\`id\\`")"},
        {R"(/x\y)", R"("/x\\\\y")"},
        {"/x/100%/R", R"("/x/100%%/R")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rvl::desktopExecValue(c.path), QString(c.exec)) << c.path;
}

TEST_F(AutostartTest, PathWithLineBreakIsRefused)
{
    EXPECT_FALSE(rvl::setAutoRun(true, "/opt/rvl\nExec=/bin/evil"));
    EXPECT_FALSE(QFile::exists(rvl::autostartEntryPath()));
}

}  // namespace

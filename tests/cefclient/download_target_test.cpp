#include "cefclient/download_target.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(DownloadTarget, OnlyMacrosAndArchivesAskWhereToGo)
{
    const std::pair<const char*, bool> cases[] = {
        {"Setup_2.1.exe", false}, {"my.macro", true}, {"pack.rar", true}, {"pack.zip", true},
        {"zipped.bin", true},     {"PACK.ZIP", false}, {"Macro.txt", false}, {"library.pkg", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(download_target::asksWhereToSave(c.first), c.second) << c.first;
}

TEST(DownloadTarget, AFileAlreadyThereIsNeverOverwritten)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    for (const char* name : {"Setup.exe", "Setup (1).exe", "notes", "a.tar.gz"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.pkg")));
    const QSet<QString> running = {dir.filePath("busy.pkg")};
    const std::pair<const char*, const char*> cases[] = {
        {"new.pkg", "new.pkg"},
        {"Setup.exe", "Setup (2).exe"},
        {"notes", "notes (1)"},
        {"a.tar.gz", "a.tar (1).gz"},
        {"dangling.pkg", "dangling (1).pkg"},
        {"busy.pkg", "busy (1).pkg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(download_target::freePath(tmp.path(), c.first, running), dir.filePath(c.second)) << c.first;
}

}  // namespace

#include "common/confined_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// <tmp>/update with a file, a folder, links that stay inside and links that
// lead out; <tmp>/outside beside it.
class ConfinedPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        const QDir dir(tmp_.path());
        ASSERT_TRUE(dir.mkpath("update/sub"));
        ASSERT_TRUE(dir.mkpath("outside"));
        for (const char* file : {"update/fw.bin", "update/sub/a.bin", "outside/secret"}) {
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("update/out")));
        ASSERT_TRUE(QFile::link(dir.filePath("outside/secret"), dir.filePath("update/secret")));
        ASSERT_TRUE(QFile::link(dir.filePath("outside/new"), dir.filePath("update/dangling")));
        ASSERT_TRUE(QFile::link(dir.filePath("update/sub"), dir.filePath("update/inner")));
        root_ = dir.filePath("update");
    }

    QTemporaryDir tmp_;
    QString root_;
};

TEST_F(ConfinedPathTest, PathsInsideTheFolderAreTaken)
{
    const std::pair<QString, QString> cases[] = {
        {"fw.bin", "fw.bin"},
        {"new.bin", "new.bin"},  // need not exist yet
        {"sub/a.bin", "sub/a.bin"},
        {"a//b", "a/b"},
        {"sub/new/deeper/x", "sub/new/deeper/x"},
        {"inner/a.bin", "inner/a.bin"},  // a link that stays inside
        {root_ + "/fw.bin", "fw.bin"},
        {root_ + "//sub///a.bin", "sub/a.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(confinedPath(root_, c.first), root_ + "/" + c.second) << c.first.toStdString();
}

TEST_F(ConfinedPathTest, EveryWayOutIsRefused)
{
    const QString outside = QDir(tmp_.path()).filePath("outside/secret");
    const QString attacks[] = {
        "",
        "/",
        "//",
        ".",
        "..",
        "../outside/secret",
        "a/../../outside/secret",
        "sub/../fw.bin",  // no "..", even when it would stay inside
        "./fw.bin",
        "a\\b",
        "..\\outside\\secret",
        "c:x",
        "C:/Windows/x",
        QString("fw") + QChar(0) + ".bin",
        outside,
        "/etc/passwd",
        root_,
        root_ + "/",
        root_ + "/../outside/secret",
        root_ + "x/fw.bin",  // a folder whose name only begins like it
        "out/secret",        // through a linked folder that leads out
        "out/new/file",
        "secret",            // a linked file outside
        "dangling",          // a link to nothing: writing would create it outside
    };
    for (const QString& attack : attacks)
        EXPECT_EQ(confinedPath(root_, attack), QString()) << attack.toStdString();
    EXPECT_EQ(confinedPath(QString(), "fw.bin"), QString()) << "no folder";
}

TEST_F(ConfinedPathTest, AFolderReachedThroughALinkJudgesByWhereItIs)
{
    const QString linkedRoot = QDir(tmp_.path()).filePath("linked-update");
    ASSERT_TRUE(QFile::link(root_, linkedRoot));
    EXPECT_EQ(confinedPath(linkedRoot, "sub/a.bin"), linkedRoot + "/sub/a.bin");
    EXPECT_EQ(confinedPath(linkedRoot, root_ + "/fw.bin"), linkedRoot + "/fw.bin");
    EXPECT_EQ(confinedPath(linkedRoot, "inner/a.bin"), linkedRoot + "/inner/a.bin");
    EXPECT_EQ(confinedPath(linkedRoot, "out/secret"), QString());
}

}  // namespace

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

// Only what a portal page downloads of the portal's own content may go into
// the update folder unasked; a frame of another origin inside a portal page
// is known by the content it downloads.
TEST(DownloadTarget, OnlyThePortalsOwnDownloadsGoUnasked)
{
    const QString portalPage = "ravelin://portal/local/Halvard/client.html";
    const QString remotePage = "http://127.0.0.1:8000/remote.html";
    struct Case {
        const char* what;
        QString pageUrl;
        QString downloadUrl;
        bool portals;
    } cases[] = {
        {"a portal page's link to a portal file", portalPage, "ravelin://portal/local/Halvard/downloads/a.pkg", true},
        {"a portal page's own blob", portalPage, "blob:ravelin://portal/5f0c-11", true},
        {"a foreign frame's link to its own file", portalPage, "http://127.0.0.1:8000/planted.exe", false},
        {"a foreign frame's own blob", portalPage, "blob:http://127.0.0.1:8000/5f0c-11", false},
        {"a blob of a host that only looks like the portal", portalPage, "blob:ravelin://portal.evil/5f0c-11", false},
        {"a data: URL", portalPage, "data:application/octet-stream;base64,TVo=", false},
        {"a blob without an origin", portalPage, "blob:5f0c-11", false},
        {"a remote page in a pop-up, its own file", remotePage, "http://127.0.0.1:8000/Setup_2.1.exe", false},
        {"a remote page's blob", remotePage, "blob:http://127.0.0.1:8000/5f0c-11", false},
        {"a remote page linking to a portal file", remotePage, "ravelin://portal/local/Halvard/downloads/a.pkg", false},
        {"no page started it", "", "ravelin://portal/local/Halvard/downloads/a.pkg", false},
    };
    const PortalOrigin portal("ravelin://portal/");
    for (const Case& c : cases)
        EXPECT_EQ(download_target::isPortalDownload(portal, QUrl(c.pageUrl), QUrl(c.downloadUrl)), c.portals) << c.what;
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

#include "application/startup_state.h"
#include "blocking_call.h"
#include "common/update_folder.h"
#include "application/fake_page_command_host.h"
#include "shell/page_commands.h"
#include "platform/desktop/folder_opener.h"
#include "platform/launcher.h"
#include "application/qt_print.h"
#include "features/update_package.h"
#include "update_package_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace up = update_package;
namespace w = update_package_writer;

TEST(UpdatePackageDigestTest, IsStandardSha1)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(up::sha1Digest(c.first.constData(), c.first.size()).toHex(), QByteArray(c.second))
            << c.first.size() << " bytes";
}

QByteArray withSize(QByteArray package, qint32 size)
{
    const qint32 le = qToLittleEndian(size);
    return w::sealed(package.replace(up::kSizeOffset, 4, QByteArray(reinterpret_cast<const char*>(&le), 4)));
}

QByteArray flipped(QByteArray bytes, int offset, char mask = 1)
{
    bytes[offset] = char(bytes[offset] ^ mask);
    return bytes;
}

// A FIFO that a thread fills with bytes once a reader opens it: what a
// reader that takes any file would read as a package.
class FedFifo {
public:
    FedFifo(const QString& path, const QByteArray& bytes) : path_(QFile::encodeName(path))
    {
        created_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (created_)
            writer_ = std::thread([this, bytes] {
                const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
                if (fd < 0)
                    return;
                // Less than a pipe's buffer: the write never waits for the reader.
                [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
                ::close(fd);
            });
    }
    ~FedFifo()
    {
        if (!created_)
            return;
        // A reader of our own lets a writer still waiting to open go.
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_.join();
        if (fd >= 0)
            ::close(fd);
    }
    bool created() const { return created_; }

private:
    QByteArray path_;
    bool created_ = false;
    std::thread writer_;
};

// An update folder of its own and a folder beside it that nothing may reach;
// the files written are listed relative to the update folder.
class UpdatePackageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkpath("update") && QDir(tmp.path()).mkpath("outside"));
        folder = QDir(tmp.path()).filePath("update");
        setUpdateFolder(folder);
        ASSERT_TRUE(QFile::link(QDir(tmp.path()).filePath("outside"), folder + "/link"));
    }
    void TearDown() override { setUpdateFolder(QString()); }

    QString put(const QByteArray& package)
    {
        const QString path = QDir(tmp.path()).filePath("p.pkg");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(package) == package.size());
        return path;
    }

    // Every file below a folder with its contents, "link" left out.
    static QMap<QString, QByteArray> filesIn(const QString& root)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            files.insert(QDir(root).relativeFilePath(it.filePath()), file.readAll());
        }
        return files;
    }

    QTemporaryDir tmp;
    QString folder;
};

TEST_F(UpdatePackageTest, AFolderTreeRoundTrips)
{
    QTemporaryDir source;
    const QMap<QString, QByteArray> tree = {
        {"Updater.json", "{}"},
        {"bin/lang/de.qm", "Deutsch"},
        {"bin/lang/en.qm", QByteArray(300000, 'e')},
        {"bin/empty", ""},
        {"share/a b/c.txt", w::compress(QByteArray(70000, 'x'))},  // bytes that do not pack well
    };
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        ASSERT_TRUE(QDir(source.path()).mkpath(QFileInfo(it.key()).path()));
        QFile file(QDir(source.path()).filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
    }
    const QString cwd = QDir::currentPath();
    EXPECT_TRUE(up::readUpdatePackage(put(w::package(w::payload(w::collectFolder(source.path())))), folder));
    EXPECT_EQ(filesIn(folder), tree);
    EXPECT_EQ(QDir::currentPath(), cwd) << "the process's current folder changed";
}

TEST_F(UpdatePackageTest, BadPackagesWriteNothingOutsideAndStopAtTheirFault)
{
    const QByteArray one = "1";
    const QByteArray good = w::package(w::payload({w::record("a/x", one), w::record("b", "2")}));
    const QByteArray payload = w::payload({w::record("a/x", one)});
    w::Record shortData = w::record("c", "123456789");
    shortData.size = 10;
    using Files = QMap<QString, QByteArray>;
    struct Case {
        const char* name;
        QByteArray package;
        bool ok;
        Files written;
    };
    const Case cases[] = {
        {"good", good, true, {{"a/x", one}, {"b", "2"}}},
        {"header bytes are not looked into", flipped(good, 0) , true, {{"a/x", one}, {"b", "2"}}},
        {"157 bytes", good.left(157), false, {}},
        {"158 bytes, digest right", w::sealed(good.left(158)), false, {}},
        {"digest off by one bit", flipped(good, up::kDigestOffset + 19), false, {}},
        {"a payload bit changed", flipped(good, up::kStreamOffset + 3, 0x10), false, {}},
        {"properties changed", flipped(good, up::kPropertiesOffset, 0x40), false, {}},
        {"stream truncated", w::sealed(good.left(good.size() - 3)), false, {}},
        {"stream garbage", w::sealed(good.left(up::kStreamOffset) + QByteArray(64, '\x5a')), false, {}},
        {"declared size negative", withSize(good, -1), false, {}},
        {"declared size beyond the data", withSize(good, w::payload({w::record("a/x", one), w::record("b", "2")}).size() + 1),
         false, {}},
        {"declared size beyond what the stream can give", withSize(good, 1 << 24), false, {}},
        {"declared size 2 GiB", withSize(good, 0x7fffffff), false, {}},
        {"count 0", w::package(w::payload({}, 0, "x")), false, {}},
        {"count -1", w::package(w::payload({w::record("a/x", one)}, -1, "x")), true, {}},
        {"count beyond the records", w::package(w::payload({w::record("a/x", one)}, 2, "x")), false, {{"a/x", one}}},
        {"data shorter than its size", w::package(w::payload({w::record("a/x", one), shortData})), false,
         {{"a/x", one}}},
        {"no label", w::package(QByteArray("\xff\xff", 2)), false, {}},
        {"//a//b lands in a/b", w::package(w::payload({w::record("//a//b", one)})), true, {{"a/b", one}}},
        {"/abs lands in the folder", w::package(w::payload({w::record("/abs", one)})), true, {{"abs", one}}},
    };
    const char* const escapes[] = {"../x", "a/../../x", "a\\b", "c:x", "", ".", "a/./b", "link/x", "link"};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const char* path : escapes)
        all.push_back({path, w::package(w::payload({w::record("a/x", one), w::record(path, "bad")})), false,
                       {{"a/x", one}}});

    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        QDir(folder + "/a").removeRecursively();
        for (const char* name : {"b", "abs"})
            QFile::remove(folder + "/" + QString(name));
        EXPECT_EQ(up::readUpdatePackage(put(c.package), folder), c.ok);
        EXPECT_EQ(filesIn(folder), c.written);
        EXPECT_TRUE(filesIn(QDir(tmp.path()).filePath("outside")).isEmpty()) << "written outside";
        EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath("x"))) << "written outside";
    }
    EXPECT_FALSE(up::readUpdatePackage(QDir(tmp.path()).filePath("missing.pkg"), folder));
    EXPECT_FALSE(up::readUpdatePackage(tmp.path(), folder)) << "a folder is no package";
}

// The reader takes only a regular file of bounded size, and never waits on
// what it is given.
TEST_F(UpdatePackageTest, OnlyARegularFileIsRead)
{
    const QString fifo = QDir(tmp.path()).filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = QDir(tmp.path()).filePath("large.pkg");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(up::kMaxPackageSize)) << "a sparse file";
    }
    const QByteArray package = w::package(w::payload({w::record("new", "n")}));
    ASSERT_LT(package.size(), 4096);
    const QString good = put(package);
    const FedFifo fed(QDir(tmp.path()).filePath("fed"), package);
    ASSERT_TRUE(fed.created());
    struct Case {
        const char* name;
        QString path;
        bool ok;
    };
    const Case cases[] = {
        {"a package", good, true},
        {"a FIFO that holds a package", QDir(tmp.path()).filePath("fed"), false},
        {"a FIFO", fifo, false},
        {"a device without end", "/dev/urandom", false},
        {"an empty device", "/dev/null", false},
        {"a folder", tmp.path(), false},
        {"512 MiB", large, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.path;
        const QString into = folder;
        const std::optional<bool> read =
            endsInTime([path, into] { return up::readUpdatePackage(path, into); }, [fifo] { releaseFifo(fifo); });
        ASSERT_TRUE(read.has_value()) << "the reader blocked on " << qPrintable(path);
        EXPECT_EQ(*read, c.ok);
    }
}

// The commands take the package only from the update folder, and only a
// regular file: anything else is handled as a failed package, at once.
TEST_F(UpdatePackageTest, CommandsTakeOnlyAFileOfTheUpdateFolder)
{
    const QByteArray good = w::package(w::payload({w::record("bin/new", "n")}));
    for (const QString& path : {folder + "/Setup.pkg", tmp.path() + "/outside/Setup.pkg"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(good) == good.size());
    }
    const QString fifo = folder + "/pipe.pkg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir("dir.pkg"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/outside/Setup.pkg", folder + "/out.pkg"));
    ASSERT_TRUE(QFile::link(folder + "/Setup.pkg", folder + "/in.pkg"));

    const QString savedPrefix = appFolderPrefix;
    appFolderPrefix = "/opt/rvl/";
    struct Case {
        const char* name;
        QString filePath;
        bool unpacked;
    };
    const Case cases[] = {
        {"a name of the update folder", "Setup.pkg", true},
        {"a path inside it", folder + "//Setup.pkg", true},
        {"a link that stays inside", "in.pkg", true},
        {"a package outside", tmp.path() + "/outside/Setup.pkg", false},
        {"../ out of the folder", "../outside/Setup.pkg", false},
        {"through a folder link to outside", "link/Setup.pkg", false},
        {"a link to a file outside", "out.pkg", false},
        {"a FIFO", "pipe.pkg", false},
        {"a folder", "dir.pkg", false},
        {"the update folder itself", folder, false},
        {"nothing named", "", false},
    };
    for (const Case& c : cases) {
        for (const char* command : {"ExecuteUpdateClient", "OpenUpdateDirectory"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + command);
            QDir(folder + "/bin").removeRecursively();
            FakeHost host;
            PageCommands commands(host);
            rvl::RecordingLauncher launcher;
            rvl::RecordingFolderOpener opener;
            const QJsonObject members{{"FilePath", c.filePath}};
            const std::optional<bool> ended = endsInTime(
                [&] { return commands.dofunc(command, members) == CommandAnswer::none(); },
                [fifo] { releaseFifo(fifo); });
            ASSERT_TRUE(ended.has_value()) << "the command blocked";
            EXPECT_TRUE(*ended) << "answered";
            EXPECT_EQ(QFile::exists(folder + "/bin/new"), c.unpacked);
            const bool update = QString(command) == "ExecuteUpdateClient";
            // A failed update keeps the program running; the folder command
            // opens the folder and quits whatever it found.
            const QList<rvl::LaunchRecord> updater{{"/opt/rvl/Updater", {"--Upgrade"}}};
            EXPECT_EQ(launcher.records(), update && c.unpacked ? updater : QList<rvl::LaunchRecord>());
            EXPECT_EQ(opener.folders(), update ? QStringList{} : QStringList{folder});
            EXPECT_EQ(host.calls, update && !c.unpacked ? QStringList{} : QStringList{"quit"});
        }
    }
    EXPECT_TRUE(filesIn(tmp.path() + "/outside").keys() == QStringList{"Setup.pkg"}) << "written outside";
    appFolderPrefix = savedPrefix;
}

TEST_F(UpdatePackageTest, CommandsUnpackThenHandOverAndQuit)
{
    const QByteArray good = w::package(w::payload({w::record("bin/new", "n")}));
    const QString savedPrefix = appFolderPrefix;
    appFolderPrefix = "/opt/rvl/";
    const rvl::LaunchRecord updater{"/opt/rvl/Updater", {"--Upgrade"}};
    struct Case {
        const char* name;
        const char* command;
        QString filePath;
        QByteArray package;  // written to filePath inside the update folder unless null
        QList<rvl::LaunchRecord> started;
        bool opened;
        bool quits;
        bool unpacked;
    };
    const Case cases[] = {
        {"update: unpack, start the updater, quit", "ExecuteUpdateClient", folder + "/Setup.pkg", good, {updater},
         false, true, true},
        {"a name of the update folder", "ExecuteUpdateClient", "Setup.pkg", good, {updater}, false, true, true},
        {"count -1 starts the updater", "ExecuteUpdateClient", "Setup.pkg", w::package(w::payload({}, -1, "x")),
         {updater}, false, true, false},
        {"a damaged package: nothing starts, the program stays", "ExecuteUpdateClient", "Setup.pkg",
         flipped(good, 200), {}, false, false, false},
        {"no such package", "ExecuteUpdateClient", "none.pkg", QByteArray(), {}, false, false, false},
        {"folder: unpack, open it, quit", "OpenUpdateDirectory", "Setup.pkg", good, {}, true, true, true},
        {"folder without a package still opens", "OpenUpdateDirectory", "none.pkg", QByteArray(), {}, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder + "/bin").removeRecursively();
        if (!c.package.isNull()) {
            QFile file(QDir(folder).filePath(c.filePath));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.package);
        }
        FakeHost host;
        PageCommands commands(host);
        rvl::RecordingLauncher launcher;
        rvl::RecordingFolderOpener opener;
        EXPECT_EQ(commands.dofunc(c.command, QJsonObject{{"FilePath", c.filePath}}), CommandAnswer::none());
        EXPECT_EQ(launcher.records(), c.started);
        EXPECT_EQ(opener.folders(), c.opened ? QStringList{folder} : QStringList{});
        EXPECT_EQ(host.calls, c.quits ? QStringList{"quit"} : QStringList{});
        EXPECT_EQ(QFile::exists(folder + "/bin/new"), c.unpacked);
    }
    appFolderPrefix = savedPrefix;
}

}  // namespace

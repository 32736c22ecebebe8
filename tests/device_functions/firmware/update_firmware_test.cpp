#include "device_functions/firmware/update_firmware.h"

#include "blocking_call.h"
#include "common/log_ring.h"
#include "common/update_folder.h"
#include "device_functions/devices/device_map.h"
#include "firmware_image_writer.h"
#include "platform/sleep.h"
#include "recording_page_events.h"
#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <condition_variable>
#include <functional>
#include <mutex>

#include <sys/stat.h>

namespace {

using simtest::ScopedScenario;
using simtest::SimLibrary;

const QString kKey = QStringLiteral("QWT-GMC-V1.1.0");
const QString kPath = QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1");
const QString kBoot = QStringLiteral("\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");
const QByteArray kScenario = R"({"devices":[{"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1"}]})";
const QStringList kDone = {"20", "40", "60", "70", "80", "100"};

template <typename T>
QByteArray patched(QByteArray image, int offset, T value)
{
    const T le = qToLittleEndian(value);
    return image.replace(offset, int(sizeof le), QByteArray(reinterpret_cast<const char*>(&le), int(sizeof le)));
}

QByteArray withLength(const QByteArray& image, qint64 length)
{
    return patched(image, firmware_image::kLengthOffset, length);
}

QByteArray withWord(const QByteArray& image, int offset, quint32 value) { return patched(image, offset, value); }

// One simulated mouse in the device map, the simulated library of the
// application folder, pauses recorded, page events recorded, a fresh update
// folder.
class UpdateFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok() && sim.rom);
        ASSERT_EQ(sim.reload(), 1);
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("update"));
        setUpdateFolder(updatePath());
        devices_handler::setLibraryFolder(simtest::appFolder());
        map.replace({{kKey, QJsonObject{{"DevicePath", kPath}, {"Version", kKey}}}});
        setActiveDeviceMap(&map);
    }
    void TearDown() override
    {
        setActiveDeviceMap(nullptr);
        setUpdateFolder(QString());
        devices_handler::setLibraryFolder(QString());
    }

    QString updatePath() const { return folder.filePath("update"); }

    // Writes bytes as name into the update folder.
    QString put(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(updatePath()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << name.toStdString();
        return name;
    }

    QStringList progress() const
    {
        QStringList values;
        for (const RecordedPageEvent& e : events.events()) {
            EXPECT_EQ(e.name, "RefreshUpdateState");
            values << e.values;
        }
        return values;
    }

    // One whole update on this thread; the progress the page saw.
    QStringList run(const QString& filePath, const QString& key = kKey)
    {
        update_firmware worker(nullptr, key, filePath);
        worker.UpdateFirmware();
        return progress();
    }

    QByteArray rom()
    {
        QByteArray image(update_firmware::kMaxLength, '\0');
        const int n = sim.rom(reinterpret_cast<const char16_t*>(kBoot.utf16()),
                              reinterpret_cast<unsigned char*>(image.data()), image.size());
        return n < 0 ? QByteArray("no such boot loader") : image.left(n);
    }

    // The calls that reach the device itself (not the listing).
    std::vector<std::string> deviceCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : sim.log())
            if (line.find("\"entry\":\"dcDevices\"") == std::string::npos)
                calls.push_back(line);
        return calls;
    }

    ScopedScenario scenario{kScenario};
    SimLibrary sim{simtest::appFolder()};
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scopedSleeper{&sleeper};
    RecordingPageEvents events;
    QTemporaryDir folder;
    device_map map;
};

TEST_F(UpdateFirmwareTest, ImagesAreCheckedBeforeTheDeviceIsTouched)
{
    const QByteArray good = firmware_image::build(firmware_image::patternData(4100));
    struct Case {
        const char* name;
        QByteArray file;  // null: no file
        bool accepted;
    };
    const Case cases[] = {
        {"missing", QByteArray(), false},
        {"empty", QByteArray(""), false},
        {"1 byte", QByteArray("\x16", 1), false},
        {"67,200 bytes", good, true},
        {"67,201 bytes", good + '\0', false},
        {"short, the rest read as 0", good.left(firmware_image::kCheckOffset + 4), true},
        {"wrong magic", withWord(good, 0, 4119), false},
        {"word 1 not 0", withWord(good, 4, 1), false},
        {"length -1", withLength(good, -1), false},
        {"length 0", withLength(good, 0), false},
        {"length 66,936", withLength(good, 66936), true},
        {"length 66,937", withLength(good, 66937), false},
        {"length 2^40", withLength(good, qint64(1) << 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.reload();
        events.clear();
        if (!c.file.isNull())
            put("fw.bin", c.file);
        EXPECT_EQ(run("fw.bin"), c.accepted ? kDone : QStringList{"-1"});
        EXPECT_FALSE(QFile::exists(QDir(updatePath()).filePath("fw.bin"))) << "the image file stays";
        if (!c.accepted) {
            EXPECT_TRUE(deviceCalls().empty()) << "the device was touched: " << deviceCalls().front();
        }
    }
}

// The images the page is offered are those an update would take; listing
// them deletes nothing.
TEST_F(UpdateFirmwareTest, TheImagesListedAreThoseOfTheFolderThatAnUpdateTakes)
{
    const QByteArray good = firmware_image::build(firmware_image::patternData(100));
    const QDir top(folder.path());
    ASSERT_TRUE(top.mkpath("outside") && top.mkpath("update/sub"));
    QFile out(top.filePath("outside/fw.bin"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
    out.close();
    ASSERT_TRUE(QFile::link(out.fileName(), top.filePath("update/link.bin")));
    put("b.bin", good);
    put("a short.bin", good.left(firmware_image::kCheckOffset + 4));
    put("magic.bin", withWord(good, 0, 4119));
    put("empty.bin", withLength(good, 0));
    put("big.pkg", good + QByteArray(100, 'x'));
    put("sub/fw.bin", good);
    EXPECT_EQ(update_firmware::imagesIn(updatePath()), (QStringList{"a short.bin", "b.bin"}));
    EXPECT_EQ(QDir(updatePath()).entryList(QDir::Files | QDir::System).size(), 6) << "a file was deleted";
    EXPECT_EQ(update_firmware::imagesIn(top.filePath("missing")), QStringList{});
}

TEST_F(UpdateFirmwareTest, OnlyImagesInTheUpdateFolderAreTakenAndDeleted)
{
    const QByteArray good = firmware_image::build(firmware_image::patternData(100));
    const QDir top(folder.path());
    ASSERT_TRUE(top.mkpath("outside") && top.mkpath("update/sub"));
    const QString outside = top.filePath("outside/fw.bin");
    ASSERT_TRUE(QFile::link(outside, top.filePath("update/link.bin")));
    ASSERT_TRUE(QFile::link(top.filePath("outside"), top.filePath("update/out")));
    const std::pair<QString, bool> cases[] = {
        {"fw.bin", true},
        {"sub/fw.bin", true},
        {updatePath() + "/fw.bin", true},
        {"../outside/fw.bin", false},
        {"sub/../../outside/fw.bin", false},
        {outside, false},
        {"link.bin", false},
        {"out/fw.bin", false},
        {"", false},
        {".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        sim.reload();
        events.clear();
        QFile::remove(outside);
        put("fw.bin", good);
        put("sub/fw.bin", good);
        QFile out(outside);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(good) == good.size());
        out.close();
        EXPECT_EQ(run(c.first), c.second ? kDone : QStringList{"-1"});
        EXPECT_TRUE(QFile::exists(outside)) << "a file outside the update folder was deleted";
        if (!c.second) {
            EXPECT_TRUE(deviceCalls().empty());
        }
    }
}

TEST_F(UpdateFirmwareTest, OnlyARegularFileIsAnImage)
{
    // A FIFO would hold the update up until someone wrote to it, and every
    // later update would be refused while it waits.
    const QString fifo = QDir(updatePath()).filePath("pipe.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(updatePath()).mkpath("folder.bin"));
    for (const QString name : {"pipe.bin", "folder.bin"}) {
        SCOPED_TRACE(name.toStdString());
        events.clear();
        QStringList seen;
        const std::optional<bool> ended = endsInTime(
            [&] {
                seen = run(name);
                return true;
            },
            [&] { releaseFifo(fifo); });
        ASSERT_TRUE(ended.has_value()) << "the update waited on the file";
        EXPECT_EQ(seen, QStringList{"-1"});
        EXPECT_TRUE(deviceCalls().empty());
        EXPECT_TRUE(QFileInfo::exists(QDir(updatePath()).filePath(name))) << "only an image read is deleted";
    }
}

TEST_F(UpdateFirmwareTest, AFailedStepEndsWithMinusOneThere)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString key;
        QStringList progress;
        int chunkWrites;
    };
    const Case cases[] = {
        {"device not in the list", [] {}, "QWT-GKC-V1.1.1", {"20", "-1"}, 0},
        {"no boot loader", [this] { sim.fail("dcDeviceExist", 0); }, kKey, {"20", "40", "-1"}, 0},
        {"device does not enter it", [this] { sim.fail("Reset", 1); }, kKey,
         {"20", "40", "-1"}, 0},
        {"erase fails", [this] { sim.fail("dcEraseRom", 0); }, kKey, {"20", "40", "60", "-1"}, 0},
        {"first chunk fails", [this] { sim.fail("dcWriteRom", 1); }, kKey,
         {"20", "40", "60", "70", "-1"}, 1},
        {"second chunk fails", [this] { sim.fail("dcWriteRom", 2); }, kKey,
         {"20", "40", "60", "70", "-1"}, 2},
        {"library without BootLoader", [] {
             devices_handler::setLibraryFolder(simtest::partialFolder('a'));
         }, kKey, {"20", "40", "-1"}, 0},
        {"no library", [this] { devices_handler::setLibraryFolder(folder.filePath("none")); },
         kKey, {"20", "40", "-1"}, 0},
    };
    const QByteArray image = firmware_image::build(firmware_image::patternData(4100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.reload();
        events.clear();
        devices_handler::setLibraryFolder(simtest::appFolder());
        c.arrange();
        put("fw.bin", image);
        EXPECT_EQ(run("fw.bin", c.key), c.progress);
        EXPECT_EQ(int(sim.calls("dcWriteRom").size()), c.chunkWrites);
        EXPECT_TRUE(sim.calls("CheckRom").empty());
        EXPECT_FALSE(QFile::exists(QDir(updatePath()).filePath("fw.bin")));
    }
}

TEST_F(UpdateFirmwareTest, TheImageIsWrittenIn2000ByteChunksAndReachesTheDevice)
{
    struct Case {
        int length;
        std::vector<std::pair<int, int>> chunks;  // (bytes, offset)
    };
    std::vector<std::pair<int, int>> full;
    for (int offset = 0; offset < 66000; offset += 2000)
        full.push_back({2000, offset});
    full.push_back({936, 66000});
    const Case cases[] = {
        {1, {{1, 0}}},
        {4000, {{2000, 0}, {2000, 2000}, {0, 4000}}},
        {4100, {{2000, 0}, {2000, 2000}, {100, 4000}}},
        {66936, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        sim.reload();
        events.clear();
        const QByteArray image = firmware_image::build(firmware_image::patternData(c.length));
        put("fw.bin", image);
        ASSERT_EQ(run("fw.bin"), kDone);
        std::vector<std::pair<int, int>> chunks;
        for (const std::string& line : sim.calls("dcWriteRom")) {
            const QJsonObject call = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            EXPECT_EQ(call.value("path").toString(), kBoot);
            chunks.push_back({call.value("length").toInt(), call.value("offset").toInt()});
        }
        EXPECT_EQ(chunks, c.chunks);
        EXPECT_EQ(rom(), firmware_image::deviceData(image)) << "the device holds another image than the file";
    }
}

TEST_F(UpdateFirmwareTest, AnUpdateRunsItsStepsInOrderWithItsPauses)
{
    const QByteArray image = firmware_image::build(firmware_image::patternData(4100));
    put("fw.bin", image);
    ASSERT_EQ(run("fw.bin"), kDone);

    const QString check =
        QString::number(qFromLittleEndian<quint32>(image.constData() + firmware_image::kCheckOffset));
    std::vector<std::string> entries;
    for (const std::string& line : sim.log()) {
        const QJsonObject call = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        QString text = call.value("entry").toString();
        for (const char* field : {"path", "mode", "argument", "length", "check"}) {
            if (call.contains(field))
                text += " " + call.value(field).toVariant().toString();
        }
        entries.push_back(text.toStdString());
    }
    const std::string dev = kPath.toStdString(), boot = kBoot.toStdString();
    const std::vector<std::string> expected = {
        "dcDevices",
        "Reset " + dev + " 1 0",
        "dcDeviceExist",
        "dcEraseRom " + boot,
        "dcWriteRom " + boot + " 2000",
        "dcWriteRom " + boot + " 2000",
        "dcWriteRom " + boot + " 100",
        "CheckRom " + boot + " 4100 " + check.toStdString(),
        "FinishUpdateRom " + boot,
        "UpdateVersion " + dev + " 2 17",
        "Reset " + dev + " 2 0",
    };
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(sleeper.pauses(), (std::vector<int>{2000, 8000, 5000, 20, 20, 20, 8000, 1000, 8000, 1000}));
}

// Holds every pause until opened.
class GateSleeper : public rvl::Sleeper {
public:
    void sleepMs(int) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return waiting_ > 0; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;  // guards waiting_ and open_
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST_F(UpdateFirmwareTest, OneUpdateRunsAtATimeOnAThreadOfItsOwn)
{
    int argc = 1;
    char name[] = "update_firmware_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    GateSleeper gate;
    rvl::ScopedSleeper held(&gate);
    const QByteArray image = firmware_image::build(firmware_image::patternData(100));
    put("first.bin", image);
    put("second.bin", image);

    QPointer<QThread> first = update_firmware::start(kKey, "first.bin");
    ASSERT_TRUE(first);
    ASSERT_TRUE(gate.waitUntilHeld()) << "the first update never reached its first pause";
    EXPECT_TRUE(update_firmware::isRunning());
    logRingReset();
    // The page follows one progress stream: the refusal must not speak on it.
    EXPECT_EQ(update_firmware::start(kKey, "second.bin"), nullptr);
    EXPECT_EQ(progress(), (QStringList{"20"})) << "the refused update spoke for the running one";
    EXPECT_TRUE(QFile::exists(QDir(updatePath()).filePath("second.bin"))) << "the refused update used its image up";
    std::vector<char> log(kLogRingSize);
    logRingDrain(log.data(), kLogRingSize);
    EXPECT_NE(std::string(log.data()).find("Firmware update refused"), std::string::npos) << log.data();

    gate.open();
    ASSERT_TRUE(first->wait(30000)) << "the update thread did not end";
    // The thread's end reaches its object on this thread as a queued call.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the thread object was not released";
    EXPECT_FALSE(update_firmware::isRunning());
    EXPECT_EQ(progress(), kDone);
    EXPECT_EQ(sim.calls("dcWriteRom").size(), 1u) << "the refused update wrote too";

    // Once it is done the next one may start.
    events.clear();
    QPointer<QThread> next = update_firmware::start(kKey, "second.bin");
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->wait(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(next.isNull());
    EXPECT_EQ(progress(), kDone);
}

}  // namespace

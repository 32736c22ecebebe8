// Faults on the device roads: every device call of a sound run fails in turn,
// and the device is unplugged at every call in turn. Whatever fails, nothing
// crashes, no lock stays held, the page is told of a failure where the road
// answers it at all, nothing it is told is a success that did not happen,
// and the next request runs as if nothing had failed.
//
// A road is one row: how to run it once, what the page is told when it
// works and when it failed, and which calls' failures it must tell (the
// others' answers the road does not read).
#include "common/update_folder.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/firmware/update_firmware.h"
#include "application/fake_page_command_host.h"
#include "firmware_image_writer.h"
#include "platform/sleep.h"
#include "recording_page_events.h"
#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kKeyboard = QStringLiteral("TJN-ZKC-V1.2.0");
const QString kMouse = QStringLiteral("QWT-GMC-V1.1.0");
const QString kVdrKeyboard = QStringLiteral("VDR-ZKC-V1.1.0");
const QString kHfdKeyboard = QStringLiteral("0c458075");
const QString kPzoMouse = QStringLiteral("PZO-ZMC-V1.1.0");
const QString kPath = QStringLiteral("\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001");
const QByteArray kScenario = R"({"devices":[{"path":"\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001",)"
                             R"("firmware":"TJN-ZKC-V1.2.0-01","properties":{"164":"03","166":"102030"}}]})";

QString document(const QString& body, const QString& rootAttributes = QString(), const QString& usbId = kKeyboard)
{
    return "<configuration Ver=\"K2.0\"" + rootAttributes + "><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"" +
           usbId + "\"/>" + body + "</configuration>";
}

const QString kSettings = document(
    "<light value=\"0\" index=\"160\" length=\"1\"><mode index=\"0\" name=\"Default\" length=\"1\" action=\"set\">"
    "<key name=\"LightRGB\" index=\"166\" length=\"3\" value=\"FF8000\" action=\"set\"/></mode></light>"
    "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"2\" action=\"set\"/>"
    "<dpi index=\"171\" count=\"2\" current=\"1\" action=\"set\">"
    "<key name=\"Dpi0\" index=\"172\" x=\"800\" y=\"800\" sync=\"1\" state=\"1\"/>"
    "<key name=\"Dpi1\" index=\"173\" x=\"1000\" y=\"2000\" sync=\"0\" state=\"1\"/></dpi>");
const QString kReadBack = document(
    "<light value=\"0\" index=\"160\" length=\"1\"><mode index=\"2\" name=\"Breath\" length=\"1\" action=\"get\">"
    "<key name=\"LightRGB\" index=\"166\" length=\"3\" value=\"\"/>"
    "<key name=\"LightSpeed\" index=\"164\" length=\"1\" value=\"\"/></mode></light>");
const QString kReset = document(QString(), " action=\"reset\"");
const QString kVdrSettings = document(
    "<key name=\"Button\" index=\"20\" length=\"15\" playtype=\"0\" playcount=\"1\" action=\"set\">"
    "<function type=\"KEYBOARD\" task=\"A\"/></key>",
    QString(), kVdrKeyboard);
const QString kHfdSettings = document(
    "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"1\"/>"
    "<key name=\"Button\" index=\"11\" length=\"15\" rc=\"1\" action=\"set\"><function type=\"KEYBOARD\" task=\"A\"/></key>",
    QString(), kHfdKeyboard);

const QString kPzoSettings = document(
    "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"1\"/>"
    "<key name=\"Button\" index=\"12\" length=\"15\" playtype=\"1\" playcount=\"1\" action=\"set\">"
    "<function type=\"KEYBOARD\" task=\"A\"/></key>",
    QString(), kPzoMouse);
const QString kMacroList = QString::fromUtf8(u8R"m([{"content":"键盘按下(A)延迟(20)键盘弹起(A)"}])m");

class DeviceRoadFaultTest;

struct Road {
    const char* name;
    // Runs the road once; what the page was told, one text each.
    std::function<QStringList(DeviceRoadFaultTest&)> run;
    std::function<bool(const QStringList&)> succeeded;
    std::function<bool(const QStringList&)> toldFailure;
    // Calls whose failure the page must hear of: an entry, or an entry's
    // kth call as "entry#k".
    std::set<std::string> told;
};

// The window's part of the device list: the scan, as the window makes it.
class ScanningHost : public FakeHost {
public:
    explicit ScanningHost(DeviceFunctions& scanner) : scanner_(scanner) {}
    DeviceMap refreshDevices() override { return scanner_.scanDevices(); }

private:
    DeviceFunctions& scanner_;
};

class DeviceRoadFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initDriveResources();
        ASSERT_TRUE(sim.ok() && sim.unplug) << "the simulated library lacks its controls";
        ASSERT_TRUE(folder.isValid() && QDir(folder.path()).mkpath("update"));
        setUpdateFolder(folder.filePath("update"));
        devices_handler::setLibraryFolder(simtest::appFolder());
        DeviceMap attached;
        for (const QString& key : {kKeyboard, kMouse, kVdrKeyboard, kHfdKeyboard, kPzoMouse})
            attached.insert(key, QJsonObject{{"DevicePath", kPath}, {"Version", key}});
        map.replace(attached);
        setActiveDeviceMap(&map);
        handler = new device_data_handler(&thread);
        handler->loadBuiltInKeyCodeTables();
    }
    void TearDown() override
    {
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        thread.quit();
        EXPECT_TRUE(thread.wait(10000));
        delete handler;
        setActiveDeviceMap(nullptr);
        setUpdateFolder(QString());
        devices_handler::setLibraryFolder(QString());
    }

    QStringList pageEvents()
    {
        QStringList texts;
        for (const RecordedPageEvent& e : events.events())
            texts << e.name + " " + e.values.join(",");
        events.clear();
        return texts;
    }

public:
    // A configuration request through the dispatcher, as "NoticeModify" hands it over.
    QStringList configure(const QString& request)
    {
        events.clear();
        handler->slot_writeDevice(request);
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the run did not end: a lock held?";
        return pageEvents();
    }
    // The key-function download as the nine-text slot runs it; what its
    // caller is told comes as "result true" or "result false".
    QStringList downloadKeyFunction()
    {
        events.clear();
        QStringList results;
        const QMetaObject::Connection told = QObject::connect(
            handler, &device_data_handler::SigcallbackReasult,
            [&](bool ok) { results << (ok ? QStringLiteral("result true") : QStringLiteral("result false")); });
        QMetaObject::invokeMethod(handler, "slot_writeDevice", Qt::DirectConnection, Q_ARG(QString, kPzoMouse),
                                  Q_ARG(QString, "14"), Q_ARG(QString, "1"), Q_ARG(QString, "A"),
                                  Q_ARG(QString, "keyboard"), Q_ARG(QString, "2"), Q_ARG(QString, "x"),
                                  Q_ARG(QString, "3"), Q_ARG(QString, "y"));
        QObject::disconnect(told);
        return pageEvents() + results;
    }
    QStringList downloadMacros()
    {
        events.clear();
        handler->downloadMacros(kHfdKeyboard, kMacroList);
        return pageEvents();
    }
    QStringList listDevices()
    {
        DeviceFunctions scanner;
        ScanningHost host(scanner);
        PageCommands commands(host);
        return {commands.onJsMessage(R"({"FuncName":"GetDevicesList"})").text};
    }
    QStringList updateFirmware()
    {
        events.clear();
        QFile image(folder.filePath("update/fw.bin"));
        EXPECT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(firmware_image::build(firmware_image::patternData(4100)));
        image.close();
        update_firmware worker(nullptr, kMouse, "fw.bin");
        worker.UpdateFirmware();
        return pageEvents();
    }

    static std::vector<Road> roads()
    {
        const auto echoed = [](const QString& request) {
            return [request](const QStringList& page) { return page == QStringList{"OnNotifySaveXml " + request}; };
        };
        const auto nothing = [](const QStringList& page) { return page.isEmpty(); };
        // The request without its action texts.
        const auto answeredWithoutActions = [](const QStringList& page) {
            return page.size() == 1 && page[0].startsWith("OnNotifySaveXml ") && page[0].contains("CurProfile") &&
                   !page[0].contains("action=");
        };
        const auto readBackSent = [](const QStringList& page) {
            return page.size() == 1 && page[0].startsWith("OnNotifySaveXml ") && page[0].contains("LightSpeed") &&
                   page[0] != "OnNotifySaveXml " + kReadBack;
        };
        const auto deviceCount = [](int n) {
            return [n](const QStringList& page) {
                return page.size() == 1 && QJsonDocument::fromJson(page[0].toUtf8()).array().size() == n;
            };
        };
        const auto progressEndsWith = [](const char* last) {
            return [last](const QStringList& page) {
                return !page.isEmpty() && page.last() == QString("RefreshUpdateState ") + last &&
                       page.filter(QRegularExpression(" (100|-1)$")).size() == 1;
            };
        };
        return {
            // A failed write withholds the echo that says the settings are on the device.
            {"property settings", [](DeviceRoadFaultTest& t) { return t.configure(kSettings); }, echoed(kSettings),
             nothing, {"dcWriteProperty"}},
            // A read the device does not answer gets no answer at all, which the page shows as such: no
            // value goes back that the device did not give.
            {"property read-back", [](DeviceRoadFaultTest& t) { return t.configure(kReadBack); }, readBackSent,
             nothing, {"dcReadProperty"}},
            // A reset is answered neither way; it is logged.
            {"device reset", [](DeviceRoadFaultTest& t) { return t.configure(kReset); }, nothing, nothing, {}},
            {"VDR keyboard settings", [](DeviceRoadFaultTest& t) { return t.configure(kVdrSettings); },
             echoed(kVdrSettings), nothing, {"dcWritePropertyForVDR"}},
            {"0C45:8075 keyboard settings", [](DeviceRoadFaultTest& t) { return t.configure(kHfdSettings); },
             answeredWithoutActions, nothing, {"dcWriteHFDData"}},
            // These mice never answer the page, whatever happened.
            {"PZO mouse settings", [](DeviceRoadFaultTest& t) { return t.configure(kPzoSettings); }, nothing,
             nothing, {}},
            {"key-function download", [](DeviceRoadFaultTest& t) { return t.downloadKeyFunction(); },
             [](const QStringList& told) { return told == QStringList{"result true"}; },
             [](const QStringList& told) { return told == QStringList{"result false"}; }, {"dcWriteProperty"}},
            // The macro memory's download answers nothing; a failed block is logged.
            {"0C45:8075 macro download", [](DeviceRoadFaultTest& t) { return t.downloadMacros(); }, nothing, nothing,
             {}},
            // A failed listing lists nothing it did not find.
            {"device list", [](DeviceRoadFaultTest& t) { return t.listDevices(); }, deviceCount(1), deviceCount(0),
             {"dcDevices"}},
            // The boot loader, the erase and every chunk must be there for "100"; the check, the finish, the
            // version and the last reset answer nothing the update reads.
            {"firmware update", [](DeviceRoadFaultTest& t) { return t.updateFirmware(); }, progressEndsWith("100"),
             progressEndsWith("-1"), {"Reset#1", "dcDeviceExist", "dcEraseRom", "dcWriteRom"}},
        };
    }

    // The entries of the calls in the library's log, in order.
    std::vector<std::string> calledEntries() const
    {
        static const std::regex entry("^\\{\"entry\":\"([A-Za-z_]+)\"");
        std::vector<std::string> entries;
        for (const std::string& line : sim.log()) {
            std::smatch m;
            if (std::regex_search(line, m, entry))
                entries.push_back(m[1]);
        }
        return entries;
    }

    simtest::ScopedScenario scenario{kScenario};
    simtest::SimLibrary sim{simtest::appFolder()};
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scopedSleeper{&sleeper};
    RecordingPageEvents events;
    QTemporaryDir folder;
    device_map map;
    QThread thread;
    device_data_handler* handler = nullptr;
};

TEST_F(DeviceRoadFaultTest, EveryFailedCallOfEveryRoadIsHeld)
{
    int tried = 0;
    const std::vector<Road> table = roads();
    for (const Road& road : table) {
        SCOPED_TRACE(road.name);
        sim.reload();
        const QStringList sound = road.run(*this);
        ASSERT_TRUE(road.succeeded(sound)) << "a sound run told the page: " << sound.join(" | ").toStdString();
        const std::vector<std::string> entries = calledEntries();
        ASSERT_FALSE(entries.empty());
        // The kth call of its entry that each call is.
        std::vector<int> nth;
        for (size_t i = 0; i < entries.size(); ++i)
            nth.push_back(int(std::count(entries.begin(), entries.begin() + i + 1, entries[i])));
        const auto isTold = [&](size_t i) {
            return road.told.count(entries[i]) > 0 || road.told.count(entries[i] + "#" + std::to_string(nth[i])) > 0;
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            for (bool unplugged : {false, true}) {
                SCOPED_TRACE((unplugged ? "unplugged at call " : "failed call ") + std::to_string(i + 1) + " of " +
                             std::to_string(entries.size()) + ", " + entries[i]);
                sim.reload();
                bool mustTell = isTold(i);
                if (unplugged) {
                    sim.unplug(int(i) + 1);
                    for (size_t j = i; j < entries.size(); ++j)
                        mustTell = mustTell || isTold(j);
                } else {
                    sim.fail(entries[i].c_str(), nth[i]);
                }
                const QStringList page = road.run(*this);
                const std::string told = page.join(" | ").toStdString();
                if (mustTell)
                    EXPECT_TRUE(road.toldFailure(page) && !road.succeeded(page)) << "the page was told: " << told;
                else
                    EXPECT_TRUE(road.succeeded(page) || road.toldFailure(page)) << "the page was told: " << told;
                EXPECT_TRUE(devices_handler::tarnlinkLock.tryLock()) << "the library lock stayed held";
                devices_handler::tarnlinkLock.unlock();

                sim.reload();
                const QStringList next = road.run(*this);
                EXPECT_TRUE(road.succeeded(next)) << "the next request told the page: " << next.join(" | ").toStdString();
                ++tried;
            }
        }
    }
    std::printf("device roads: %d roads, %d failed or unplugged calls tried\n", int(table.size()), tried);
}

}  // namespace

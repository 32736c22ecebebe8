// A property keyboard of the scenario file, found by a scan, configured
// through the dispatcher as the page command does it: the library's journal
// and the page's "OnNotifySaveXml" are what the user's device and page see.
#include "simulated_tarnlink.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/key_code_table.h"
#include "platform/sleep.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <string>
#include <vector>

namespace {

std::vector<std::string> journalCalls(const QString& path)
{
    std::vector<std::string> calls;
    QFile journal(path);
    if (!journal.open(QIODevice::ReadOnly))
        return calls;
    while (!journal.atEnd()) {
        const QByteArray line = journal.readLine().trimmed();
        if (!line.isEmpty())
            calls.push_back(SimulatedTarnlink::callText(line));
    }
    return calls;
}

TEST(PropertyEndToEndTest, ScannedKeyboardTakesLightKeyAndDpiThenEchoes)
{
    initDriveResources();
    SimulatedTarnlink library;
    ASSERT_TRUE(library.ready()) << "the simulated library of " RAVELIN_APP_DIR " lacks its test controls";
    library.serve({});

    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper sleeps(&sleeper);
    device_map devices;
    {
        DeviceFunctions scanner;
        devices.replace(scanner.scanDevices());
    }
    ASSERT_FALSE(devices.lookup("TJN-ZKC-V1.2.0").isEmpty()) << "the scan did not file the scenario keyboard";
    setActiveDeviceMap(&devices);

    QTemporaryDir folder;
    const QString journal = folder.filePath("journal.jsonl");
    setenv("RAVELIN_TARNLINK_JOURNAL", journal.toUtf8().constData(), 1);

    QThread thread;
    auto* handler = new device_data_handler(&thread);
    handler->loadBuiltInKeyCodeTables();
    RecordingPageEvents events;
    sleeper.clear();

    const QString request = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<configuration Ver=\"K2.0\" name=\"本地配置\">\n"
        "  <key name=\"UsbId\" index=\"1\" length=\"4\" value=\"tjn-zkc-v1.2.0\"/>\n"
        "  <light value=\"0\" index=\"160\" length=\"1\">\n"
        "    <mode index=\"0\" name=\"Default\" length=\"1\" action=\"set\">\n"
        "      <key name=\"LightRGB\" index=\"166\" length=\"3\" value=\"FF8000\" action=\"set\"/>\n"
        "    </mode>\n"
        "  </light>\n"
        "  <key name=\"Button3\" index=\"14\" length=\"15\" playtype=\"1\" playcount=\"1\" playdelay=\"0\" "
        "burttonroute=\"0\" dynamicroutedown=\"0\" dynamicrouteup=\"0\" action=\"set\">\n"
        "    <function type=\"KEYBOARD\" task=\"Ctrl+Shift+A\"/>\n"
        "  </key>\n"
        "  <dpi index=\"171\" count=\"2\" current=\"1\" action=\"set\">\n"
        "    <key name=\"Dpi0\" index=\"172\" x=\"800\" y=\"800\" sync=\"1\" state=\"1\"/>\n"
        "    <key name=\"Dpi1\" index=\"173\" x=\"1000\" y=\"2000\" sync=\"0\" state=\"1\"/>\n"
        "  </dpi>\n"
        "</configuration>\n");
    handler->slot_writeDevice(request);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000)) << "the applier run did not end within 30 s";

    const std::vector<std::string> expected = {
        "dcWriteProperty 166 3 ff8000",
        "dcWriteProperty 14 15 010101000000000000000002030400",
        "dcWriteProperty 171 1 01",
        "dcWriteProperty 173 8 0014002800000000",
    };
    EXPECT_EQ(journalCalls(journal), expected);
    EXPECT_EQ(sleeper.pauses(), (std::vector<int>{100, 100}));
    EXPECT_EQ(events.events(), (QVector<RecordedPageEvent>{{"OnNotifySaveXml", {request}}}));

    unsetenv("RAVELIN_TARNLINK_JOURNAL");
    thread.quit();
    EXPECT_TRUE(thread.wait(10000)) << "the handler's thread did not end";
    delete handler;
    setActiveDeviceMap(nullptr);
}

}  // namespace

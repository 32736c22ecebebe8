#pragma once
// One simulated device of the device library, filed in the device map under
// a key of the test's, and the handler that the dispatcher runs its appliers
// on, with the three key tables loaded. A request goes in as the page command
// hands it over; the library's calls, the pauses, the page events and the log
// are what the device, the user and the support see.
#include "property/simulated_tarnlink.h"

#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/key_code_table.h"
#include "platform/sleep.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <map>
#include <string>
#include <vector>

// A configuration document: the UsbId key, then the body.
inline std::string configuration(const std::string& usbId, const std::string& body, const std::string& root = "")
{
    return "<configuration Ver=\"K2.0\"" + root + "><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"" + usbId +
           "\"/>" + body + "</configuration>";
}

inline std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

class ApplierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        initDriveResources();
        library = new SimulatedTarnlink;
        thread = new QThread;
        handler = new device_data_handler(thread);
        handler->loadBuiltInKeyCodeTables();
    }
    static void TearDownTestSuite()
    {
        thread->quit();
        thread->wait();
        delete handler;
        delete thread;
        delete library;
    }

    void SetUp() override
    {
        ASSERT_TRUE(library->ready()) << "the simulated library of " RAVELIN_APP_DIR " lacks its test controls";
        setActiveDeviceMap(&devices);
        logRingReset();
    }
    void TearDown() override { setActiveDeviceMap(nullptr); }

    // Serves the device with presets (property -> hex bytes), filed as
    // filedAs ("" = not attached); forgets the calls and pauses so far.
    void serve(const std::string& filedAs, const std::map<int, std::string>& presets = {})
    {
        library->serve(presets);
        DeviceMap map;
        if (!filedAs.empty())
            map.insert(QString::fromStdString(filedAs), QJsonObject{{"DevicePath", SimulatedTarnlink::kDevicePath}});
        devices.replace(map);
        sleeper.clear();
        events.clear();
    }

    // The request as "NoticeModify" hands it over, run to its end.
    void apply(const std::string& request)
    {
        handler->slot_writeDevice(QString::fromStdString(request));
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000)) << "the applier run did not end";
    }

    std::string log() const
    {
        std::vector<char> text(kLogRingSize);
        logRingDrain(text.data(), kLogRingSize);
        return text.data();
    }

    // The log since the test began holds text (nothing to look for when empty).
    void expectLogged(const std::string& text) const
    {
        if (text.empty())
            return;
        const std::string all = log();
        EXPECT_NE(all.find(text), std::string::npos) << "log: " << all;
    }

    static SimulatedTarnlink* library;
    static QThread* thread;
    static device_data_handler* handler;
    device_map devices;
    RecordingPageEvents events;
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper sleeps{&sleeper};
};

inline SimulatedTarnlink* ApplierTest::library = nullptr;
inline QThread* ApplierTest::thread = nullptr;
inline device_data_handler* ApplierTest::handler = nullptr;

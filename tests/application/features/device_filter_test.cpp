#include "features/device_filter.h"

#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "shell/page_commands.h"
#include "platform/input_filter/simulated_stroke_source.h"
#include "property/simulated_tarnlink.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QThread>

#include <stdexcept>

namespace {

using rvl::keyStroke;
using rvl::mouseStroke;
using rvl::Stroke;

constexpr int kKeyboard = 1;
constexpr int kMouse = 2;
constexpr int kCorvan = 3;  // the maker's own virtual device
constexpr int kDongle = 4;  // the wireless receiver the filter leaves alone

// The filter over a simulated source, reporting to the special device of the
// simulated device library.
class DeviceFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tarnlink.ready());
        tarnlink.serve({}, "PZO-ZEC-V1.5.0");
        map.replace({{PageCommands::specialDeviceVersion, QJsonObject{{"DevicePath", SimulatedTarnlink::kDevicePath}}}});
        setActiveDeviceMap(&map);
        source->addDevice(kKeyboard, "HID\\VID_046D&PID_C31C\\Keyboard");
        source->addDevice(kMouse, "HID\\VID_1532&PID_0084\\Mouse");
        source->addDevice(kCorvan, "ROOT\\corvanevd\\0000");
        source->addDevice(kDongle, "HID\\VID_258A&PID_0014&MI_01");
    }
    void TearDown() override { setActiveDeviceMap(nullptr); }

    // Runs the strokes through the loop until the source has served them.
    void run(const std::vector<Stroke>& strokes)
    {
        for (const Stroke& stroke : strokes)
            source->push(stroke);
        source->finish();
        filter.start();
    }
    std::vector<std::string> reports() const
    {
        std::vector<std::string> notices;
        for (const std::string& call : tarnlink.calls()) {
            if (call.rfind("dcNotifyDevice", 0) == 0)
                notices.push_back(call.substr(sizeof "dcNotifyDevice"));
        }
        return notices;
    }

    SimulatedTarnlink tarnlink;
    device_map map;
    RecordingPageEvents events;
    DeviceFunctions devices;
    QThread thread;  // never started: the tests run the loop themselves
    rvl::SimulatedStrokeSource* source = new rvl::SimulatedStrokeSource;
    DEVICE_FILTER filter{&thread, std::unique_ptr<rvl::StrokeSource>(source), &devices};
};

struct StrokeCase {
    const char* name;
    bool mapping;
    std::vector<Stroke> strokes;
    QStringList hotKeys;
    std::vector<int> passedOn;         // indexes of the strokes the system gets
    std::vector<std::string> reports;  // bytes handed to the special device
};

void PrintTo(const StrokeCase& c, std::ostream* out) { *out << c.name; }

class DeviceFilterStrokeTest : public DeviceFilterTest, public testing::WithParamInterface<StrokeCase> {};

TEST_P(DeviceFilterStrokeTest, StrokesGiveHotKeysReportsAndPassOn)
{
    const StrokeCase& c = GetParam();
    filter.setMappingOn(c.mapping);
    run(c.strokes);

    QStringList hotKeys;
    for (const RecordedPageEvent& event : events.events()) {
        EXPECT_EQ(event.name, "HotKeyMsg");
        hotKeys << event.values;
    }
    EXPECT_EQ(hotKeys, c.hotKeys);
    std::vector<int> passedOn;
    for (const Stroke& sent : source->sent()) {
        for (size_t i = 0; i < c.strokes.size(); ++i) {
            const Stroke& s = c.strokes[i];
            if (s.kind == sent.kind && s.device == sent.device && s.key.code == sent.key.code
                && s.key.state == sent.key.state && s.mouse.state == sent.mouse.state)
                passedOn.push_back(int(i));
        }
    }
    EXPECT_EQ(passedOn, c.passedOn);
    EXPECT_EQ(reports(), c.reports);
}

const quint16 kUp = rvl::kKeyUp;
const quint16 kE0Up = rvl::kKeyE0 | rvl::kKeyUp;

INSTANTIATE_TEST_SUITE_P(
    Strokes, DeviceFilterStrokeTest,
    testing::Values(
        StrokeCase{"HotKeyReleases", false,
                   {keyStroke(kKeyboard, 0x3B, kUp), keyStroke(kKeyboard, 0x3C, kUp), keyStroke(kKeyboard, 0x3D, kUp),
                    keyStroke(kKeyboard, 0x3E, kUp), keyStroke(kKeyboard, 0x57, kUp), keyStroke(kKeyboard, 0x58, kUp),
                    keyStroke(kKeyboard, 0x3A, kUp)},
                   {"F1", "F2", "F3", "F4", "F11", "F12", "F12"},
                   {0, 1, 2, 3, 4, 5, 6},
                   {}},
        StrokeCase{"PressesAndOtherKeysAreNoHotKeys", false,
                   {keyStroke(kKeyboard, 0x3B, 0), keyStroke(kKeyboard, 0x1D, kE0Up), keyStroke(kKeyboard, 0x3B, kE0Up),
                    keyStroke(kKeyboard, 0x1E, kUp)},
                   {},
                   {0, 1, 2, 3},
                   {}},
        StrokeCase{"UnknownCodesAndStates", true,
                   {keyStroke(kKeyboard, 0xFFFF, kUp), keyStroke(kKeyboard, 0x3B, 0x81), keyStroke(kKeyboard, 0x3B, 0xFFFF),
                    mouseStroke(kMouse, 0x003), mouseStroke(kMouse, 0x400), mouseStroke(kMouse, 0),
                    mouseStroke(kMouse, 0xFFFF), Stroke{}},
                   {},
                   {0, 1, 2, 3, 4, 5, 6, 7},
                   {}},
        StrokeCase{"MiddleReleaseInSpriteMode", true,
                   {mouseStroke(kMouse, rvl::kMiddleDown), mouseStroke(kMouse, rvl::kMiddleUp)},
                   {"F11"},
                   {1},
                   {"01000476"}},
        StrokeCase{"MiddleReleaseWithoutMapping", false,
                   {mouseStroke(kMouse, rvl::kMiddleDown), mouseStroke(kMouse, rvl::kMiddleUp)},
                   {"F11"},
                   {0, 1},
                   {}},
        StrokeCase{"LeftPressThenRightRelease", true,
                   {mouseStroke(kMouse, rvl::kLeftDown), mouseStroke(kMouse, rvl::kRightUp)},
                   {},
                   {},
                   {"01000174", "01010174"}},
        StrokeCase{"EveryMappedButton", true,
                   {mouseStroke(kMouse, rvl::kRightDown), mouseStroke(kMouse, rvl::kButton4Down),
                    mouseStroke(kMouse, rvl::kButton4Up), mouseStroke(kMouse, rvl::kButton5Down),
                    mouseStroke(kMouse, rvl::kButton5Up), mouseStroke(kMouse, rvl::kLeftUp)},
                   {},
                   {},
                   {"01000275", "01000a77", "01010a77", "01000878", "01010878", "01010878"}},
        StrokeCase{"ReleaseBeforeAnyPress", true, {mouseStroke(kMouse, rvl::kLeftUp)}, {}, {}, {"01010000"}},
        StrokeCase{"ButtonsReachTheSystemWithoutMapping", false,
                   {mouseStroke(kMouse, rvl::kLeftDown), mouseStroke(kMouse, rvl::kLeftUp)},
                   {},
                   {0, 1},
                   {}},
        StrokeCase{"ExcludedDevicesPassUntouched", true,
                   {mouseStroke(kDongle, rvl::kLeftDown), mouseStroke(kCorvan, rvl::kMiddleUp),
                    keyStroke(kCorvan, 0x3B, kUp), keyStroke(kDongle, 0x3B, kUp)},
                   {},
                   {0, 1, 2, 3},
                   {}}));

TEST(DeviceFilterExclusionTest, HardwareIdsAreSearchedWithLetterCase)
{
    struct Case {
        const char* id;
        bool excluded;
    } cases[] = {
        {"HID\\VID_258A&PID_0014&MI_01", true}, {"ROOT\\corvanevd\\0000", true},
        {"HID\\vid_258a&pid_0014", false},      {"ROOT\\CORVANEVD", false},
        {"HID\\VID_258A&PID_0015", false},      {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DEVICE_FILTER::isExcludedDevice(c.id), c.excluded) << c.id;
}

// Without the special device in the list nothing is sent, and the buttons
// are still taken while the mapping is on.
TEST_F(DeviceFilterTest, NoSpecialDeviceNoReport)
{
    map.replace({});
    filter.setMappingOn(true);
    run({mouseStroke(kMouse, rvl::kLeftDown)});
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(source->sent().isEmpty());
    EXPECT_EQ(filter.buttonReport(), (std::array<unsigned char, 4>{1, 0, 1, 0x74}));
}

// The mice are the filter's only while the mapping is on and the loop runs.
TEST_F(DeviceFilterTest, GrabFollowsTheMappingAndEndsWithTheLoop)
{
    filter.setMappingOn(true);
    EXPECT_TRUE(source->mouseGrabbed());
    filter.setMappingOn(false);
    EXPECT_FALSE(source->mouseGrabbed());

    filter.setMappingOn(true);
    thread.start();
    source->push(mouseStroke(kMouse, rvl::kLeftDown));
    for (int i = 0; i < 2000 && reports().empty(); ++i)
        QThread::msleep(1);
    ASSERT_EQ(reports(), std::vector<std::string>{"01000174"}) << "the running filter reported no press";
    EXPECT_TRUE(source->mouseGrabbed());
    filter.stop();
    thread.quit();
    ASSERT_TRUE(thread.wait(5000)) << "the filter loop did not end on stop";
    EXPECT_FALSE(source->mouseGrabbed());
}

// A page sender that fails as the filter calls it.
class FailingPageEvents : public RecordingPageEvents {
public:
    void sendHotKey(const QString&) override { throw std::runtime_error("page gone"); }
};

// A failure inside the loop ends it like a stop: the stroke still reaches the
// system and the mice are given back.
TEST_F(DeviceFilterTest, FailureInTheLoopPassesTheStrokeOnAndReleasesTheGrab)
{
    FailingPageEvents failing;
    filter.setMappingOn(true);
    source->push(keyStroke(kKeyboard, 0x3B, kUp));
    source->push(mouseStroke(kMouse, rvl::kLeftDown));
    filter.start();
    ASSERT_EQ(source->sent().size(), 1);
    EXPECT_EQ(source->sent().first().key.code, 0x3B);
    EXPECT_EQ(source->served(), 1);
    EXPECT_TRUE(source->closed());
    EXPECT_FALSE(source->mouseGrabbed());
}

}  // namespace

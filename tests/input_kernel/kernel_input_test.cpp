// The evdev backend of the input-filter layer against the real kernel's
// input stack: a virtual keyboard and mouse made through uinput, read by the
// source as the hot-key filter reads them, with a second reader of each
// device standing in for the desktop. Runs inside the test guest.
#include "platform/input_filter/evdev_stroke_source.h"

#include <gtest/gtest.h>

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

template <typename Cond>
bool eventually(Cond cond, int ms = 5000)
{
    for (int i = 0; i < ms / 5 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
}

// One virtual input device of the kernel.
class VirtualDevice {
public:
    VirtualDevice(const char* name, int vendor, int product, const std::vector<std::pair<int, int>>& codes)
    {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, name);
        libevdev_set_id_bustype(dev, BUS_USB);
        libevdev_set_id_vendor(dev, vendor);
        libevdev_set_id_product(dev, product);
        for (const auto& code : codes)
            libevdev_enable_event_code(dev, code.first, code.second, nullptr);
        made = libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &device);
        libevdev_free(dev);
    }
    ~VirtualDevice()
    {
        if (made == 0)
            libevdev_uinput_destroy(device);
    }
    void press(int type, int code, int value)
    {
        libevdev_uinput_write_event(device, type, code, value);
        libevdev_uinput_write_event(device, EV_SYN, SYN_REPORT, 0);
    }
    std::string node() const { return made == 0 ? libevdev_uinput_get_devnode(device) : std::string(); }

    int made = -1;
    libevdev_uinput* device = nullptr;
};

// A second reader of one device node: what the desktop sees.
class Observer {
public:
    explicit Observer(const std::string& node)
    {
        fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            libevdev_new_from_fd(fd, &dev);
    }
    ~Observer()
    {
        libevdev_free(dev);
        if (fd >= 0)
            ::close(fd);
    }
    // The key and relative events that arrive within ms.
    std::vector<std::string> events(int ms = 300)
    {
        std::vector<std::string> seen;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (dev && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 20);
            input_event ev;
            while (libevdev_next_event(dev, LIBEVDEV_READ_FLAG_NORMAL, &ev) == LIBEVDEV_READ_STATUS_SUCCESS) {
                if (ev.type == EV_KEY || ev.type == EV_REL)
                    seen.push_back(std::string(libevdev_event_code_get_name(ev.type, ev.code)) + " "
                                   + std::to_string(ev.value));
            }
        }
        return seen;
    }
    int fd = -1;
    libevdev* dev = nullptr;
};

// The node of the device whose name ends with suffix, or "".
std::string nodeNamed(const std::string& suffix)
{
    for (const QString& name : QDir("/dev/input").entryList({"event*"}, QDir::System)) {
        const std::string node = "/dev/input/" + name.toStdString();
        Observer probe(node);
        if (probe.dev) {
            const std::string deviceName = libevdev_get_name(probe.dev);
            if (deviceName.size() >= suffix.size()
                && deviceName.compare(deviceName.size() - suffix.size(), suffix.size(), suffix) == 0)
                return node;
        }
    }
    return std::string();
}

// Receives on a thread of its own like the filter does, and takes every left
// press (the rest is passed on).
class Receiver {
public:
    explicit Receiver(rvl::EvdevStrokeSource& source) : source(source), thread([this] { run(); }) {}
    ~Receiver()
    {
        source.close();
        thread.join();
    }
    std::vector<std::string> strokes(size_t count)
    {
        eventually([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return received.size() >= count;
        });
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken(received.begin(), received.end());
        received.clear();
        return taken;
    }
    bool ended() const { return done; }

private:
    void run()
    {
        rvl::Stroke stroke;
        while (source.receive(&stroke)) {
            char text[48];
            if (stroke.kind == rvl::Stroke::Keyboard)
                snprintf(text, sizeof text, "key %02x %x", stroke.key.code, stroke.key.state);
            else
                snprintf(text, sizeof text, "mouse %03x", stroke.mouse.state);
            {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(text);
            }
            if (!(stroke.kind == rvl::Stroke::Mouse && stroke.mouse.state == rvl::kLeftDown))
                source.send(stroke);
        }
        done = true;
    }
    rvl::EvdevStrokeSource& source;
    std::mutex mutex;
    std::deque<std::string> received;
    std::atomic<bool> done{false};
    std::thread thread;
};

class KernelInputTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(keyboard.made, 0) << "no uinput keyboard: is uinput loaded?";
        ASSERT_EQ(mouse.made, 0);
        ASSERT_TRUE(eventually([&] { return access(mouse.node().c_str(), R_OK) == 0; }));
    }

    VirtualDevice keyboard{"Test keyboard", 0x046D, 0xC31C,
                           {{EV_KEY, KEY_F1}, {EV_KEY, KEY_A}, {EV_KEY, KEY_RIGHTCTRL}, {EV_KEY, KEY_CAPSLOCK}}};
    VirtualDevice mouse{"Test mouse", 0x258B, 0x0001,
                        {{EV_KEY, BTN_LEFT}, {EV_KEY, BTN_RIGHT}, {EV_KEY, BTN_MIDDLE}, {EV_KEY, BTN_SIDE},
                         {EV_KEY, BTN_EXTRA}, {EV_REL, REL_X}, {EV_REL, REL_Y}, {EV_REL, REL_WHEEL}}};
};

TEST_F(KernelInputTest, KeysAndButtonsArriveAsStrokesWhileTheDesktopSeesThem)
{
    rvl::EvdevStrokeSource source;
    // The guest's own keyboard and mouse may be there too.
    QStringList ids;
    for (int device = 1; device <= source.deviceCount(); ++device)
        ids << source.hardwareId(device);
    EXPECT_TRUE(ids.contains("HID\\VID_046D&PID_C31C\\Test keyboard")) << ids.join(", ").toStdString();
    EXPECT_TRUE(ids.contains("HID\\VID_258B&PID_0001\\Test mouse")) << ids.join(", ").toStdString();
    Observer desktop(mouse.node());
    Receiver receiver(source);

    keyboard.press(EV_KEY, KEY_F1, 1);
    keyboard.press(EV_KEY, KEY_F1, 0);
    keyboard.press(EV_KEY, KEY_RIGHTCTRL, 1);
    keyboard.press(EV_KEY, KEY_RIGHTCTRL, 0);
    EXPECT_EQ(receiver.strokes(4), (std::vector<std::string>{"key 3b 0", "key 3b 1", "key 1d 2", "key 1d 3"}));
    mouse.press(EV_KEY, BTN_LEFT, 1);
    mouse.press(EV_REL, REL_X, 5);
    mouse.press(EV_KEY, BTN_LEFT, 0);
    EXPECT_EQ(receiver.strokes(2), (std::vector<std::string>{"mouse 001", "mouse 002"}));
    // Not grabbed: the desktop saw everything, the taken press too.
    EXPECT_EQ(desktop.events(), (std::vector<std::string>{"BTN_LEFT 1", "REL_X 5", "BTN_LEFT 0"}));
}

TEST_F(KernelInputTest, GrabbedMousePassesOnThroughItsCloneAndIsGivenBack)
{
    auto source = std::make_unique<rvl::EvdevStrokeSource>();
    Observer desktop(mouse.node());
    auto receiver = std::make_unique<Receiver>(*source);
    source->setMouseGrab(true);
    std::string cloneNode;
    ASSERT_TRUE(eventually([&] { return !(cloneNode = nodeNamed(rvl::EvdevStrokeSource::cloneSuffix())).empty(); }))
        << "no pass-on device appeared";
    Observer clone(cloneNode);

    mouse.press(EV_KEY, BTN_LEFT, 1);   // taken
    mouse.press(EV_REL, REL_X, 7);      // straight on
    mouse.press(EV_KEY, BTN_RIGHT, 1);  // passed on
    mouse.press(EV_KEY, BTN_RIGHT, 0);
    EXPECT_EQ(receiver->strokes(3), (std::vector<std::string>{"mouse 001", "mouse 004", "mouse 008"}));
    EXPECT_EQ(clone.events(), (std::vector<std::string>{"REL_X 7", "BTN_RIGHT 1", "BTN_RIGHT 0"}));
    EXPECT_TRUE(desktop.events().empty()) << "the grabbed mouse still reached the desktop";
    mouse.press(EV_KEY, BTN_LEFT, 0);
    receiver->strokes(1);

    // Closing gives the mouse back and the clone goes.
    receiver.reset();
    EXPECT_TRUE(eventually([&] { return nodeNamed(rvl::EvdevStrokeSource::cloneSuffix()).empty(); }));
    mouse.press(EV_KEY, BTN_MIDDLE, 1);
    EXPECT_EQ(desktop.events(), (std::vector<std::string>{"BTN_MIDDLE 1"}));
}

// A mouse whose button is held is grabbed only once it is let go: the
// desktop sees the release of every press it saw.
TEST_F(KernelInputTest, HeldButtonDefersTheGrab)
{
    rvl::EvdevStrokeSource source;
    Observer desktop(mouse.node());
    Receiver receiver(source);
    mouse.press(EV_KEY, BTN_LEFT, 1);
    receiver.strokes(1);
    source.setMouseGrab(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(nodeNamed(rvl::EvdevStrokeSource::cloneSuffix()).empty());
    mouse.press(EV_KEY, BTN_LEFT, 0);
    receiver.strokes(1);
    EXPECT_TRUE(eventually([&] { return !nodeNamed(rvl::EvdevStrokeSource::cloneSuffix()).empty(); }));
    EXPECT_EQ(desktop.events(), (std::vector<std::string>{"BTN_LEFT 1", "BTN_LEFT 0"}));
}

// A program that dies while it holds the mouse leaves it to the desktop.
TEST_F(KernelInputTest, KilledHolderGivesTheMouseBack)
{
    Observer desktop(mouse.node());
    const pid_t child = fork();
    if (child == 0) {
        rvl::EvdevStrokeSource source;
        source.setMouseGrab(true);
        std::thread([&source] {
            rvl::Stroke stroke;
            while (source.receive(&stroke)) {
            }
        }).detach();
        eventually([] { return !nodeNamed(rvl::EvdevStrokeSource::cloneSuffix()).empty(); });
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    mouse.press(EV_KEY, BTN_RIGHT, 1);
    EXPECT_EQ(desktop.events(), (std::vector<std::string>{"BTN_RIGHT 1"}));
}

}  // namespace

// Faults on the HID roads: every HID port call of a sound run fails in turn,
// and the device is unplugged at every call in turn, on the RGB keyboard's
// and the wireless mouse's appliers, sync lighting, and the libraries' own
// roads (opening, configuration writes, reads, the mouse's notices).
// Whatever fails, nothing crashes, no lock stays held (every run is bounded
// and the next request runs), a road that answers says done only for what is
// on the device, the page is told nothing (these roads answer it nothing, so
// anything it heard would be a success that did not happen), and the next
// request reaches the device: after a failed call at once, after an unplug
// once the device is back and the scan has opened it again.
//
// A road is one row: how to run it once, what it answered, and whether its
// effect is on the device.
#include "binding_fixture.h"
#include "recording_page_events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>

namespace bindingtest {
namespace {

const QString kKeyboardKey = QStringLiteral("05ac024f");
const QString kMouseKey = QStringLiteral("258A002E");
const Bytes kNotifyReport = {0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
constexpr quintptr kNotifyWParam = 0x55442211;  // bytes 1, 2, 4 and 5, lowest first

QString lightMode(const QString& mode, const QString& rgb)
{
    return "<light><mode index=\"0\" name=\"Default\" action=\"set\"><key name=\"LightMode\" value=\"" + mode +
           "\"/><key name=\"LightRGB\" value=\"" + rgb + "\"/></mode></light>";
}

QString syncEntry(const char* version, const char* sync, const char* rgb)
{
    return QString("<device name=\"d\" model=\"m\" version=\"%1\" sync=\"%2\" rgb=\"%3\"/>").arg(version, sync, rgb);
}

// Whether the device's memory area holds these bytes at offset.
bool holds(int device, int address, size_t offset, const char* bytes)
{
    return hex(sim::memory(device, address), offset, (std::string(bytes).size() + 1) / 3) == bytes;
}

class HidRoadFaultTest;

struct HidRoad {
    const char* name;
    // Runs the road once: what it answered, nothing for a road that answers
    // nobody.
    std::function<std::optional<bool>(HidRoadFaultTest&)> run;
    // Whether the road's whole effect is on the device.
    std::function<bool(HidRoadFaultTest&)> landed;
};

// One HID port call of a sound run: its kind, its device, and which call of
// that kind on that device it is.
struct PortCall {
    sim::Call call;
    int device;
    int nth;
};

const char* callName(sim::Call call)
{
    switch (call) {
    case sim::Call::SetFeature: return "setFeature";
    case sim::Call::GetFeature: return "getFeature";
    case sim::Call::ReadInput: return "readInput";
    case sim::Call::Open: return "open";
    default: return "other";
    }
}

class HidRoadFaultTest : public BindingTest {
public:
    // The device state every run starts from: both devices as new, opened by
    // the bindings as the scan opens them.
    void fresh()
    {
        ASSERT_EQ(sim::load(kHidDevices), 2);
        reopen();
    }
    // What the scan does for a device that (re)appears.
    void reopen()
    {
        EXPECT_TRUE(functions_->keyboard()->initKeyboard());
        EXPECT_TRUE(functions_->mouse()->initMouse());
        sim::clearRecords();
        events_.clear();
    }
    // Both devices' memory as new, without closing anything.
    static void wipe()
    {
        for (int address : {kProfile, kRgbTab, kLedMatrix, 0xC0, kKeyMatrix, kMacroPage, 0xE0, 0xE4, 0xE8})
            sim::setMemory(kKeyboard, address, Bytes(1024, 0));
        for (int command : {kGeneral, kMouseMatrix})
            sim::setMemory(kMouse, command, Bytes(511, 0));
    }

    // Runs the road on a thread of its own: a run that does not end in 10 s
    // waits on a lock that stays held, and the program ends here rather
    // than hang.
    std::optional<bool> bounded(const HidRoad& road)
    {
        std::packaged_task<std::optional<bool>()> task([&] { return road.run(*this); });
        std::future<std::optional<bool>> answer = task.get_future();
        std::thread runner(std::move(task));
        // The notices reach this thread's events meanwhile.
        const QDeadlineTimer deadline(10000);
        while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            QCoreApplication::processEvents();
            if (deadline.hasExpired()) {
                std::fprintf(stderr, "%s: the run did not end: a lock held?\n", road.name);
                std::_Exit(1);
            }
        }
        runner.join();
        return answer.get();
    }

    // A configuration request through the dispatcher, as "NoticeModify"
    // hands it over.
    std::optional<bool> configure(const QString& text)
    {
        handler_->slot_writeDevice(text);
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the run did not end: a lock held?";
        return std::nullopt;
    }

    // The mouse's notify report, as it reaches the receiver's thread (the
    // test's main thread, where notices_ is kept).
    std::optional<bool> notice()
    {
        {
            std::lock_guard<std::mutex> lock(noticeMutex_);
            notices_.clear();
        }
        if (!sim::injectInput(kMouse, kNotifyReport))
            return false;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::mutex> lock(noticeMutex_);
            if (!notices_.empty())
                return notices_ == std::vector<quintptr>{kNotifyWParam};
        }
        return false;
    }
    // Notices are emitted on the main thread; the runs wait on another one.
    void keepNotices()
    {
        QObject::connect(&receiver_, &device_notice_receiver::noticed, [this](quint32 message, quintptr wParam, qintptr) {
            if (message != device_notice_receiver::kDeviceNotify)
                return;
            std::lock_guard<std::mutex> lock(noticeMutex_);
            notices_.push_back(wParam);
        });
    }

    // The mouse library's power read, as the shipped library exports it.
    static std::optional<bool> power()
    {
        const std::string path = std::string(RAVELIN_APP_DIR) + "/" + ms_handler::kLibraryFileName;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto getPower = library ? reinterpret_cast<int (*)(int*, int*)>(dlsym(library, "GetPower")) : nullptr;
        if (library)
            dlclose(library);
        if (!getPower)
            return false;
        int level = -1, flag = -1;
        return getPower(&level, &flag) == 1 && level == 0x64 && flag == 1;
    }

    static std::vector<HidRoad> roads()
    {
        const auto keyboardLit = [](HidRoadFaultTest&) {
            // Mode 4 on, lo 5 and hi 5, in the keyboard's own colour.
            return holds(kKeyboard, kProfile, 12, "00 04") && holds(kKeyboard, kProfile, 36, "07 55") &&
                   holds(kKeyboard, kRgbTab, 84, "ea 7b ff");
        };
        const auto perKeyLit = [](HidRoadFaultTest&) {
            return holds(kKeyboard, kProfile, 12, "01 00 20") && holds(kKeyboard, kLedMatrix, 3, "22") &&
                   holds(kKeyboard, kLedMatrix, 126 + 3, "11") && holds(kKeyboard, kLedMatrix, 252 + 3, "33");
        };
        const auto keyboardKeyA = [](HidRoadFaultTest&) { return holds(kKeyboard, kKeyMatrix, 12, "00 00 00 04"); };
        const auto keyboardMacro = [](HidRoadFaultTest&) {
            return holds(kKeyboard, kKeyMatrix, 20, "10 00 01 00") &&
                   holds(kKeyboard, kMacroPage, 0, "00 01 32 04");
        };
        const auto mouseRightClick = [](HidRoadFaultTest&) { return holds(kMouse, kMouseMatrix, 4, "11 02 00 00"); };
        const auto mouseDpi = [](HidRoadFaultTest&) { return holds(kMouse, kGeneral, 3, "12 fc 03 07 00"); };
        const auto mouseColour = [](HidRoadFaultTest&) {
            return holds(kMouse, kGeneral, 61, "02 43 00 40 ff 00 80") && holds(kMouse, kGeneral, 70, "ff 00 80");
        };
        const auto keyboardOpen = [](HidRoadFaultTest& t) { return t.functions_->keyboard()->setLed(1, 5, 5, 1, 1, 2, 3); };
        const auto mouseOpen = [](HidRoadFaultTest& t) { return t.functions_->mouse()->applyLightMode(5, 4); };
        const auto always = [](HidRoadFaultTest&) { return true; };
        const auto planes = [](uint8_t (&p)[3][kb_handler::kKeyPositions]) {
            p[0][3] = 0x11, p[1][3] = 0x22, p[2][3] = 0x33;
        };
        const QString macroKey = keySet(5, "MACRO", "键盘按下(A)延时(50)键盘弹起(A)");
        return {
            // The appliers answer nobody.
            {"RGB keyboard lighting mode",
             [](HidRoadFaultTest& t) { return t.configure(request(kKeyboardKey, lightMode("4", "00ff00"))); },
             keyboardLit},
            {"RGB keyboard per-key colours",
             [](HidRoadFaultTest& t) {
                 return t.configure(request(kKeyboardKey, "<light><mode index=\"1\" name=\"LightUp\" action=\"set\">"
                                                          "<key rc=\"3\" rgb=\"112233\"/></mode></light>"));
             },
             perKeyLit},
            {"RGB keyboard key", [](HidRoadFaultTest& t) { return t.configure(request(kKeyboardKey, keySet(3, "KEYBOARD", "A"))); },
             keyboardKeyA},
            {"RGB keyboard macro key", [macroKey](HidRoadFaultTest& t) { return t.configure(request(kKeyboardKey, macroKey)); },
             keyboardMacro},
            {"wireless mouse key", [](HidRoadFaultTest& t) { return t.configure(request(kMouseKey, keySet(1, "MOUSE", "单击右键()"))); },
             mouseRightClick},
            {"wireless mouse DPI levels",
             [](HidRoadFaultTest& t) {
                 return t.configure(request(kMouseKey, "<dpi current=\"0\" count=\"2\">"
                                                       "<key name=\"Dpi0\" x=\"400\" y=\"400\" action=\"set\"/>"
                                                       "<key name=\"Dpi1\" x=\"800\" y=\"800\"/></dpi>"));
             },
             mouseDpi},
            {"wireless mouse light colour",
             [](HidRoadFaultTest& t) { return t.configure(request(kMouseKey, lightMode("2", "FF8000"))); }, mouseColour},
            {"sync lighting",
             [](HidRoadFaultTest& t) {
                 return t.configure(request("sync", "<devices>" + syncEntry("258A002E", "1", "ff0080") +
                                                        syncEntry("05AC024F", "2", "00ff80") + "</devices>"));
             },
             [](HidRoadFaultTest&) {
                 return holds(kMouse, kGeneral, 61, "02 43 00 40 ff 00 80") && holds(kKeyboard, kProfile, 13, "02") &&
                        holds(kKeyboard, kRgbTab, 42, "ff 80 00");
             }},
            // The libraries' own roads, through the bindings, answer.
            {"RGB keyboard open", [](HidRoadFaultTest& t) { return std::optional<bool>(t.functions_->keyboard()->initKeyboard()); },
             keyboardOpen},
            {"wireless mouse open", [](HidRoadFaultTest& t) { return std::optional<bool>(t.functions_->mouse()->initMouse()); },
             mouseOpen},
            {"RGB keyboard SetLED",
             [](HidRoadFaultTest& t) { return std::optional<bool>(t.functions_->keyboard()->setLed(4, 5, 5, 1, 0xFF, 0xEA, 0x7B)); },
             keyboardLit},
            {"RGB keyboard SetKeyColor",
             [planes](HidRoadFaultTest& t) {
                 uint8_t p[3][kb_handler::kKeyPositions] = {};
                 planes(p);
                 return std::optional<bool>(t.functions_->keyboard()->setKeyColor(0, p[0], p[1], p[2]));
             },
             perKeyLit},
            {"RGB keyboard SetKey",
             [](HidRoadFaultTest& t) {
                 return std::optional<bool>(t.functions_->keyboard()->setKey("KEYBOARD", 3, "0x02,65,0x00,0"));
             },
             keyboardKeyA},
            {"RGB keyboard SetMacro",
             [](HidRoadFaultTest& t) {
                 uint8_t area[kb_handler::kMacroAreaSize] = {0x00, 0x01, 0x32, 0x04, 0x00, 0x04};
                 return std::optional<bool>(t.functions_->keyboard()->setMacro(area));
             },
             [](HidRoadFaultTest&) { return holds(kKeyboard, kMacroPage, 0, "00 01 32 04 00 04"); }},
            {"wireless mouse SetKeyMatrix",
             [](HidRoadFaultTest& t) {
                 return std::optional<bool>(t.functions_->mouse()->applyKeyMatrix("MOUSE", 1, "0x01,0x02,0x00,0"));
             },
             mouseRightClick},
            {"wireless mouse SetConfig",
             [](HidRoadFaultTest& t) { return std::optional<bool>(t.functions_->mouse()->applyLightColor(2, 0xFF, 0x80, 0x00)); },
             mouseColour},
            {"wireless mouse power read", [](HidRoadFaultTest&) { return power(); }, always},
            {"wireless mouse notice", [](HidRoadFaultTest& t) { return t.notice(); }, always},
        };
    }

    // The calls of a sound run of the road, in order: the opens first (the
    // simulator records no opens: an unplug at the nth open of a device
    // shows, as the device gone, whether the run made that many), then every
    // recorded transfer.
    std::vector<PortCall> callsOf(const HidRoad& road)
    {
        std::vector<PortCall> calls;
        for (int device : {kMouse, kKeyboard}) {
            for (int n = 1;; ++n) {
                fresh();
                sim::unplugDuring(sim::Call::Open, n, device);
                bounded(road);
                sim::clearFaults();
                const bool opened = !plugged(device);
                sim::replug(device);
                if (!opened)
                    break;
                calls.push_back({sim::Call::Open, device, n});
            }
        }
        fresh();
        wipe();
        bounded(road);
        int counts[2][8] = {};
        for (const sim::Record& r : sim::records()) {
            const int device = r.path.find("vid_258a") != std::string::npos ? kMouse : kKeyboard;
            calls.push_back({r.call, device, ++counts[device][int(r.call)]});
        }
        return calls;
    }
    static bool plugged(int device)
    {
        const char* vendor = device == kMouse ? "vid_258a" : "vid_05ac";
        for (const hid::InterfaceInfo& info : hid::enumerate())
            if (info.path.find(vendor) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> pageEvents() const
    {
        std::vector<std::string> texts;
        for (const RecordedPageEvent& e : events_.events())
            texts.push_back((e.name + " " + e.values.join(",")).toStdString());
        return texts;
    }

    RecordingPageEvents events_;
    std::mutex noticeMutex_;
    std::vector<quintptr> notices_;  // guarded by noticeMutex_
};

std::string join(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += (all.empty() ? "" : " | ") + text;
    return all;
}

TEST_F(HidRoadFaultTest, EveryFailedCallOfEveryRoadIsHeld)
{
    keepNotices();
    int tried = 0;
    const std::vector<HidRoad> table = roads();
    for (const HidRoad& road : table) {
        SCOPED_TRACE(road.name);
        const std::vector<PortCall> calls = callsOf(road);
        fresh();
        wipe();
        const std::optional<bool> sound = bounded(road);
        ASSERT_TRUE(sound.value_or(true) && road.landed(*this)) << "a sound run did not do its work";
        ASSERT_FALSE(calls.empty());
        for (size_t i = 0; i < calls.size(); ++i) {
            const PortCall& c = calls[i];
            for (bool unplugged : {false, true}) {
                SCOPED_TRACE(std::string(unplugged ? "unplugged at call " : "failed call ") + std::to_string(i + 1) +
                             " of " + std::to_string(calls.size()) + ", " + callName(c.call) + " #" +
                             std::to_string(c.nth) + " of the " + (c.device == kMouse ? "mouse" : "keyboard"));
                fresh();
                wipe();
                if (unplugged)
                    sim::unplugDuring(c.call, c.nth, c.device);
                else
                    sim::failCall(c.call, c.nth, hid::kErrorGenFailure, c.device);
                const std::optional<bool> answer = bounded(road);
                if (answer.value_or(false)) {
                    EXPECT_TRUE(road.landed(*this)) << "said done for what is not on the device";
                }
                EXPECT_TRUE(pageEvents().empty()) << "the page was told: " << join(pageEvents());

                // The next request: the failed call's device as it was, or
                // back and opened again by the scan.
                sim::clearFaults();
                if (unplugged) {
                    sim::replug(kMouse);
                    sim::replug(kKeyboard);
                    reopen();
                }
                wipe();
                const std::optional<bool> next = bounded(road);
                EXPECT_TRUE(next.value_or(true) && road.landed(*this)) << "the next request did not do its work";
                ++tried;
            }
        }
    }
    std::printf("HID roads: %d roads, %d failed or unplugged calls tried\n", int(table.size()), tried);
}

}  // namespace
}  // namespace bindingtest

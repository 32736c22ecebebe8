// Requests for the devices the program drives through its own libraries, on
// the dispatcher's road (pool task, applier, binding, library, simulated HID
// backend), every pause at zero:
//  - BM_RgbKeyboardRun: a keyboard request with 132 key assignments and a
//    per-key colour table; its "ratio" counter is the run's wall time over
//    the property applier's run of the same document for a property device
//    (simulated device access library), both measured in the same run;
//  - BM_MouseKeyMatrixAndDpiRun: a mouse request with one key and the DPI
//    levels (a key matrix write, a profile read and write): time per run.
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"
#include "platform/sleep.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

const char* const kPropertyKey = "TJN-ZKC-V1.2.0";

// 132 keys marked for writing and a LightUp mode with a colour for each of
// the 126 lighting positions, as a keyboard template holds them.
QString keyboardRequest(const char* usbId)
{
    QString text = QStringLiteral("<configuration Ver=\"K2.0\" name=\"local\">\n\t<key name=\"UsbId\" index=\"1\" "
                                  "length=\"4\" value=\"%1\"/>\n")
                       .arg(QLatin1String(usbId));
    for (int i = 0; i < kb_handler::kKeyEntries; ++i)
        text += QStringLiteral("\t<key name=\"Button%1\" index=\"%2\" length=\"15\" value=\"A\" playtype=\"0\" "
                               "playcount=\"0\" playdelay=\"0\" rc=\"%3\" r=\"%4\" c=\"%5\" nc=\"%1\" "
                               "action=\"set\">\n\t\t<function type=\"KEYBOARD\" task=\"%6\"/>\n\t</key>\n")
                    .arg(i)
                    .arg(11 + i)
                    .arg(i % kb_handler::kKeyPositions)
                    .arg(i / 21)
                    .arg(i % 21)
                    .arg(i == 0 ? QStringLiteral("LCTRL+C") : QStringLiteral("A"));
    text += QStringLiteral("\t<light value=\"0\" index=\"160\" length=\"1\">\n\t\t<mode index=\"1\" name=\"LightUp\" "
                           "length=\"440\" action=\"set\">\n");
    for (int rc = 0; rc < kb_handler::kKeyPositions; ++rc)
        text += QStringLiteral("\t\t\t<key name=\"K%1\" rc=\"%1\" rgb=\"%2\"/>\n")
                    .arg(rc)
                    .arg(QString::number(0x102030 + rc * 0x010101, 16));
    return text + QStringLiteral("\t\t</mode>\n\t</light>\n</configuration>\n");
}

QString mouseRequest()
{
    QString text = QStringLiteral("<configuration Ver=\"M1.0\"><key name=\"UsbId\" value=\"258A002E\"/>"
                                  "<key name=\"Button2\" nc=\"2\" action=\"set\"><function type=\"MEDIA\" "
                                  "task=\"播放/暂停\"/></key><dpi index=\"171\" count=\"4\" current=\"1\">");
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("<key name=\"Dpi%1\" x=\"%2\" y=\"%2\"%3/>")
                    .arg(i)
                    .arg(800 * (i + 1))
                    .arg(i == 1 ? QStringLiteral(" action=\"set\"") : QString());
    return text + QStringLiteral("</dpi></configuration>");
}

class NoPause : public rvl::Sleeper {
public:
    void sleepMs(int) override {}
};
void noLibraryPause(unsigned) {}
void noTrace(const char*) {}

// Both simulated device layers, the bindings opened, the dispatcher with
// its key tables; built once for all benchmarks.
struct Setup {
    QTemporaryDir dir;
    device_map map;
    NoPause noPause;
    QThread thread;
    device_data_handler* handler = nullptr;
    DeviceFunctions* functions = nullptr;
    bool ready = false;

    Setup()
    {
        const QString scenario = dir.filePath(QStringLiteral("devices.json"));
        QFile file(scenario);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"devices":[{"path":"\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001"}],)"
                   R"("hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})");
        file.close();
        setenv("RAVELIN_DEVICES", scenario.toLocal8Bit().constData(), 1);
        unsetenv("RAVELIN_TARNLINK_JOURNAL");
        unsetenv("RAVELIN_HID_JOURNAL");
        rvl::installSleeper(&noPause);
        rvl::hid::installSleep(&noLibraryPause);
        rvl::hid::installDebugOutput(&noTrace);
        rvl::hid::sim::reload();
        devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
        bool tarnlink = false;
        if (void* library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW)) {
            if (auto reload = reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload")))
                tarnlink = reload() == 1;
        }
        functions = new DeviceFunctions;
        setMainDeviceFunctions(functions);
        ready = tarnlink && functions->keyboard()->initKeyboard() && functions->mouse()->initMouse();
        map.replace({{kPropertyKey, QJsonObject{{"DevicePath", "\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001"}}},
                     {"05AC024F", QJsonObject{{"DevicePath", "k"}}},
                     {"258A002E", QJsonObject{{"DevicePath", "m"}}}});
        setActiveDeviceMap(&map);
        handler = new device_data_handler(&thread);
        handler->loadBuiltInKeyCodeTables();
    }
    // The runs and the handler's thread end, and the bindings close their
    // devices (the mouse library's notify thread), before exit.
    ~Setup()
    {
        QThreadPool::globalInstance()->waitForDone();
        thread.quit();
        thread.wait();
        setMainDeviceFunctions(nullptr);
        delete functions;
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// One request on the dispatcher's road, to the run's end.
void run(const QString& text)
{
    setup().handler->slot_writeDevice(text);
    QThreadPool::globalInstance()->waitForDone();
}

// Wall seconds per run over calls runs; the simulator's records are let go
// as they pile up.
double secondsPerRun(const QString& text, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        run(text);
        if (i % 64 == 63)
            rvl::hid::sim::clearRecords();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_RgbKeyboardRun(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("the libraries of the application folder did not open the simulated devices");
        return;
    }
    const QString keyboard = keyboardRequest("05AC024F");
    const QString property = keyboardRequest(kPropertyKey);
    int n = 0;
    for (auto _ : state) {
        run(keyboard);
        if (++n % 64 == 0)
            rvl::hid::sim::clearRecords();
    }
    // The property run of the same document, alternating with the keyboard
    // run; the fastest round of each stands.
    constexpr int kCalls = 200;
    double keyboardRun = 1e9;
    double propertyRun = 1e9;
    for (int round = 0; round < 5; ++round) {
        propertyRun = std::min(propertyRun, secondsPerRun(property, kCalls));
        keyboardRun = std::min(keyboardRun, secondsPerRun(keyboard, kCalls));
    }
    state.counters["ratio"] = keyboardRun / propertyRun;
    state.counters["property_us"] = propertyRun * 1e6;
}
BENCHMARK(BM_RgbKeyboardRun)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MouseKeyMatrixAndDpiRun(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("the libraries of the application folder did not open the simulated devices");
        return;
    }
    const QString mouse = mouseRequest();
    int n = 0;
    for (auto _ : state) {
        run(mouse);
        if (++n % 64 == 0)
            rvl::hid::sim::clearRecords();
    }
}
BENCHMARK(BM_MouseKeyMatrixAndDpiRun)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

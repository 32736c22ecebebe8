// One property run (a lighting, key and DPI request for a keyboard of the
// simulated library, pauses at zero, journal off) against parsing and saving
// the same document with pugixml. The "ratio" counter of PropertyRun carries
// the figure to watch, CPU time against CPU time (at most 1.5 is the aim).
//
// The 0C45:8075 keyboard's runs (its per-key light table, then a light mode
// with the key matrix of a whole template) and a macro download of 20
// macros of 40 events, each against the property run: their "ratio"
// counters.
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/appliers/hfd_keyboard_applier.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/appliers/property_applier.h"
#include "device_functions/dispatch/xml_string_writer.h"
#include "platform/sleep.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

const QString kPath = QStringLiteral("\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001");

// A keyboard template's worth of elements with one light key, one button and
// the DPI level marked for writing, as the page sends them.
QString request()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration Ver=\"K2.0\" "
                                  "name=\"local\">\n\t<key name=\"UsbId\" index=\"1\" length=\"4\" "
                                  "value=\"TJN-ZKC-V1.2.0\"/>\n\t<key name=\"CurProfile\" index=\"5\" length=\"1\" "
                                  "value=\"0\"/>\n\t<light value=\"0\" index=\"160\" length=\"1\">\n\t\t<mode "
                                  "index=\"0\" name=\"Default\" length=\"1\" action=\"set\">\n");
    const char* lightKeys[] = {"LightSwitch", "LightMode", "LightBrightness", "LightSpeed", "LightDirection"};
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("\t\t\t<key name=\"%1\" index=\"%2\" length=\"1\" value=\"1\" default=\"1\" "
                               "type=\"MultiMedia\" isset=\"0\"/>\n")
                    .arg(QLatin1String(lightKeys[i]))
                    .arg(161 + i);
    text += QStringLiteral("\t\t\t<key name=\"LightRGB\" index=\"166\" length=\"3\" value=\"FF8000\" "
                           "action=\"set\"/>\n\t\t</mode>\n\t\t<mode index=\"1\" name=\"LightUp\" "
                           "length=\"440\"/>\n\t</light>\n");
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("\t<key name=\"Button%1\" index=\"%2\" length=\"15\" value=\"A\" playtype=\"0\" "
                               "playcount=\"1\" playdelay=\"0\" burttonroute=\"0\" dynamicroutedown=\"0\" "
                               "dynamicrouteup=\"0\"%3>\n\t\t<function type=\"KEYBOARD\" task=\"%4\"/>\n\t</key>\n")
                    .arg(i)
                    .arg(11 + i)
                    .arg(i == 3 ? QStringLiteral(" action=\"set\"") : QString())
                    .arg(i == 3 ? QStringLiteral("Ctrl+Shift+A") : QStringLiteral("A"));
    text += QStringLiteral("\t<dpi index=\"171\" count=\"4\" current=\"1\" action=\"set\">\n");
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("\t\t<key name=\"Dpi%1\" index=\"%2\" x=\"%3\" y=\"%3\" sync=\"1\" state=\"1\"/>\n")
                    .arg(i)
                    .arg(172 + i)
                    .arg(800 * (i + 1));
    text += QStringLiteral("\t</dpi>\n\t<parameters>\n\t\t<key name=\"sleep\" index=\"176\" value=\"10\"/>\n"
                           "\t\t<key name=\"Reportrate\" index=\"170\" value=\"1000\"/>\n\t</parameters>\n"
                           "</configuration>\n");
    return text;
}

class NoPause : public rvl::Sleeper {
public:
    void sleepMs(int) override {}
};

// The simulated keyboard, the handler with its key tables, the run's device
// functions; built once for all benchmarks.
struct Setup {
    QTemporaryDir dir;
    device_map map;
    NoPause noPause;
    QThread thread;
    device_data_handler* handler = nullptr;
    DeviceFunctions* device = nullptr;
    bool ready = false;

    Setup()
    {
        const QString scenario = dir.filePath(QStringLiteral("devices.json"));
        QFile file(scenario);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"devices":[{"path":"\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001"}]})");
        file.close();
        setenv("RAVELIN_DEVICES", scenario.toLocal8Bit().constData(), 1);
        unsetenv("RAVELIN_TARNLINK_JOURNAL");
        devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
        if (void* library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW)) {
            if (auto reload = reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload")))
                ready = reload() == 1;
        }
        map.replace({{"TJN-ZKC-V1.2.0", QJsonObject{{"DevicePath", kPath}}},
                     {"0c458075", QJsonObject{{"DevicePath", kPath}}}});
        setActiveDeviceMap(&map);
        rvl::installSleeper(&noPause);
        initDriveResources();
        handler = new device_data_handler(&thread);
        handler->loadKeyCodeTable(QStringLiteral(":/drive/D2.0"));
        handler->loadKeyCodeTable(QStringLiteral(":/drive/D4.0"));
        device = new DeviceFunctions;
    }
    // The handler's thread must end before its QThread goes at exit.
    ~Setup()
    {
        thread.quit();
        thread.wait();
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void propertyRun(const QString& text)
{
    Setup& s = setup();
    s.handler->loadKeyTableDocument(QStringLiteral("D2.0"));
    property_applier(*s.handler, *s.device).run(text);
}

void parseAndSave(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                         pugi::encoding_utf8);
    xml_string_writer writer;
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    benchmark::DoNotOptimize(writer.result.data());
    benchmark::ClobberMemory();
}

double cpuSecondsPerCall(void (*call)(const QString&), const QString& text, int calls)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (int i = 0; i < calls; ++i)
        call(text);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return ((end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9) / calls;
}

// The keyboard's template with the light mode and one key marked, and a
// per-key light request of its 104 keys.
QString hfdModeAndKeysRequest()
{
    QFile file(QStringLiteral(":/drive/Kelmar38"));
    file.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("name=\"Default\" length=\"1\""), QStringLiteral("name=\"Default\" length=\"1\" action=\"set\""));
    text.replace(QStringLiteral("name=\"Button0\""), QStringLiteral("name=\"Button0\" action=\"set\""));
    return text;
}

QString hfdLightUpRequest()
{
    QString text = QStringLiteral("<configuration Ver=\"K2.0\"><key name=\"UsbId\" value=\"0c458075\"/>"
                                  "<key name=\"CurProfile\" value=\"1\"/><light><mode index=\"1\" name=\"LightUp\" "
                                  "action=\"set\">");
    for (int k = 0; k < 104; ++k)
        text += QStringLiteral("<key rc=\"%1\" rgb=\"%2\"/>").arg(k).arg(k * 0x020305 & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return text + QStringLiteral("</mode></light></configuration>");
}

void hfdRuns(const QString&)
{
    static const QString lightUp = hfdLightUpRequest();
    static const QString modeAndKeys = hfdModeAndKeysRequest();
    Setup& s = setup();
    for (const QString* request : {&lightUp, &modeAndKeys}) {
        s.handler->loadKeyTableDocument(QStringLiteral("D4.0"));
        hfd_keyboard_applier(*s.handler, *s.device).run(*request);
    }
}

QString macroList()
{
    QString event = QStringLiteral("键盘按下(A)延迟(30)键盘弹起(A)延迟(45)");
    QString content;
    for (int i = 0; i < 10; ++i)
        content += event;
    QStringList macros;
    for (int m = 0; m < 20; ++m)
        macros << QStringLiteral("{\"content\":\"%1\"}").arg(content);
    return QLatin1Char('[') + macros.join(QLatin1Char(',')) + QLatin1Char(']');
}

void macroDownload(const QString&)
{
    static const QString macros = macroList();
    setup().handler->downloadMacros(QStringLiteral("0c458075"), macros);
}

// CPU time of run against the property run, alternating; the fastest round
// of each stands.
double ratioToPropertyRun(void (*run)(const QString&))
{
    const QString text = request();
    constexpr int kCalls = 300;
    double reference = 1e9;
    double measured = 1e9;
    for (int round = 0; round < 5; ++round) {
        reference = std::min(reference, cpuSecondsPerCall(propertyRun, text, kCalls));
        measured = std::min(measured, cpuSecondsPerCall(run, text, kCalls));
    }
    return measured / reference;
}

void BM_PugixmlParseSaveBaseline(benchmark::State& state)
{
    const QString text = request();
    for (auto _ : state)
        parseAndSave(text);
}
BENCHMARK(BM_PugixmlParseSaveBaseline);

void BM_PropertyRun(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("the simulated library of the application folder did not load");
        return;
    }
    const QString text = request();
    for (auto _ : state)
        propertyRun(text);
    // The baseline measured in the same run, alternating with the property
    // run; the fastest round of each stands, so that a busy machine moves
    // both alike.
    constexpr int kCalls = 1000;
    double baseline = 1e9;
    double run = 1e9;
    for (int round = 0; round < 5; ++round) {
        baseline = std::min(baseline, cpuSecondsPerCall(parseAndSave, text, kCalls));
        run = std::min(run, cpuSecondsPerCall(propertyRun, text, kCalls));
    }
    state.counters["ratio"] = run / baseline;
}
BENCHMARK(BM_PropertyRun);

void BM_HfdKeyboardRuns(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("the simulated library of the application folder did not load");
        return;
    }
    for (auto _ : state)
        hfdRuns(QString());
    state.counters["ratio"] = ratioToPropertyRun(hfdRuns);
}
BENCHMARK(BM_HfdKeyboardRuns);

void BM_MacroDownload20x40(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("the simulated library of the application folder did not load");
        return;
    }
    for (auto _ : state)
        macroDownload(QString());
    state.counters["ratio"] = ratioToPropertyRun(macroDownload);
}
BENCHMARK(BM_MacroDownload20x40);

}  // namespace

BENCHMARK_MAIN();

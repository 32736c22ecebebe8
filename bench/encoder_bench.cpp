// Encoding a full keyboard's key functions (132 keys) and a 798-item macro,
// each against a baseline measured in the same run: the key-table look-ups
// that the encoding needs, done alone.
#include "device_functions/dispatch/device_data_handler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace {

struct KeyFunction {
    QString type, value;
};

// A handler with the D2.0 table loaded, as a property run leaves it; set up
// and torn down by main around the benchmarks.
struct Handler {
    QThread thread;
    device_data_handler* handler = new device_data_handler(&thread);
    Handler() {
        handler->loadKeyCodeTable(QStringLiteral(":/drive/D2.0"));
        handler->loadKeyTableDocument(QStringLiteral("D2.0"));
    }
    ~Handler() {
        thread.quit();
        thread.wait();
        delete handler;
    }
};
Handler* current = nullptr;

device_data_handler& handler() { return *current->handler; }

const QStringList kKeys = {
    "ESC", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "PRINTSCREEN",
    "SCROLLLOCK", "PAUSE", "`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "+", "BACKSPACE",
    "INSERT", "HOME", "PAGEUP", "TAB", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\",
    "DELETE", "END", "PAGEDOWN", "CAPSLOCK", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "ENTER",
    "LSHIFT", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "RSHIFT", "UP", "LCTRL", "LWIN", "LALT",
    "SPACE", "RALT", "RWIN", "APPKEY", "RCTRL", "LEFT", "DOWN", "RIGHT"};

// 132 key functions of one keyboard: every key of the layout, then
// combinations, media, mouse and advanced keys.
QVector<KeyFunction> keyboard() {
    QVector<KeyFunction> functions;
    for (const QString& key : kKeys) functions.append({"KEYBOARD", key});
    const QStringList combos = {"Ctrl+C", "Ctrl+V", "Ctrl+Shift+Esc", "Alt+F4", "Win+D", "Ctrl+Alt+DELETE"};
    while (functions.size() < 112) functions.append({"HOTKEY", combos[functions.size() % combos.size()]});
    for (const char* media : {"播放/暂停", "停止", "上一曲目", "下一曲目", "提高音量", "降低音量", "静音", "计算器"})
        functions.append({"MEDIA", QString::fromUtf8(media)});
    for (const char* mouse : {"单击左键()", "单击右键()", "单击中键()", "DPI循环"})
        functions.append({"MOUSE", QString::fromUtf8(mouse)});
    functions.append(KeyFunction{"TGL", "A-20"});
    functions.append(KeyFunction{"MT", "A-B-3"});
    functions.append(KeyFunction{"MPT", "A-10|S-20|D-30"});
    functions.append(KeyFunction{"END", "ESC"});
    while (functions.size() < 132)
        functions.append(KeyFunction{"DKS", "A-1,0,0,0,0,0,0|S-1,1,1,1,1,1,1|D-0,0,0,0,0,0,0|F-0,0,0,1,0,0,0|300"});
    return functions;
}

// 266 events of three items each: 798 items.
QString macro() {
    QString text;
    for (int i = 0; i < 266; ++i) {
        const QString key = kKeys[51 + i % 10];  // A S D F ... of the home row
        switch (i % 3) {
        case 0: text += QStringLiteral("键盘按下(%1)").arg(key); break;
        case 1: text += QStringLiteral("延迟(%1)").arg(20 + i); break;
        default: text += QStringLiteral("键盘弹起(%1)").arg(key); break;
        }
    }
    return text + QStringLiteral(":1|50|2");
}

// Baseline: the look-ups of every key name the keyboard's functions name.
void BM_KeyboardLookupsBaseline(benchmark::State& state) {
    device_data_handler& h = handler();
    QStringList names;
    for (const KeyFunction& f : keyboard())
        for (const QString& part : f.value.split(QRegularExpression("[+|\\-]"), Qt::SkipEmptyParts))
            names << part.section(QLatin1Char(','), 0, 0);
    for (auto _ : state)
        for (const QString& name : names) benchmark::DoNotOptimize(h.keyCode(name));
    state.counters["calls"] = names.size();
}
BENCHMARK(BM_KeyboardLookupsBaseline);

void BM_KeyboardKeyFunctions(benchmark::State& state) {
    device_data_handler& h = handler();
    const QVector<KeyFunction> functions = keyboard();
    for (auto _ : state)
        for (const KeyFunction& f : functions)
            benchmark::DoNotOptimize(h.keyFunctionPacket(QStringLiteral("TJN-ZKC-V1.2.0"), f.type, f.value));
    state.counters["calls"] = functions.size();
}
BENCHMARK(BM_KeyboardKeyFunctions);

// Baseline: the look-ups of the macro's key events.
void BM_MacroLookupsBaseline(benchmark::State& state) {
    device_data_handler& h = handler();
    QStringList keys;
    for (int i = 0; i < 266; ++i)
        if (i % 3 != 1) keys << kKeys[51 + i % 10];
    for (auto _ : state)
        for (const QString& key : keys) benchmark::DoNotOptimize(h.keyCode(key));
}
BENCHMARK(BM_MacroLookupsBaseline);

void BM_Macro798Items(benchmark::State& state) {
    device_data_handler& h = handler();
    const QString text = macro();
    if (h.keyFunctionPacket(QString(), "MACRO", text).split(',', Qt::SkipEmptyParts).size() != 798)
        state.SkipWithError("the macro does not give 798 items");
    for (auto _ : state) benchmark::DoNotOptimize(h.keyFunctionPacket(QStringLiteral("VDR-ZKC-V1.1.0"), "MACRO", text));
}
BENCHMARK(BM_Macro798Items);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The DKS branch and the flag sums go to the debug stream; keep the table readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Handler h;
    current = &h;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    current = nullptr;
    return 0;
}

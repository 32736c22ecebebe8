// PacketText conversion and a 440-item property write through the simulated
// device access library, each against a baseline measured in the same run.
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/packet_text.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdlib>

namespace {

constexpr int kItems = 440;
const QString kPath = QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{x}");

QString packet()
{
    QStringList items;
    for (int i = 0; i < kItems; ++i)
        items << QStringLiteral("0x%1").arg(i & 0xFF, 2, 16, QLatin1Char('0'));
    return items.join(QLatin1Char(','));
}

// Baseline: what Qt offers out of the box (split, then toLong in base 16).
void BM_PacketTextQtSplitBaseline(benchmark::State& state)
{
    const QString text = packet();
    for (auto _ : state) {
        QByteArray bytes;
        for (const QString& item : text.split(QLatin1Char(',')))
            bytes.append(char(item.toLong(nullptr, 16)));
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PacketTextQtSplitBaseline);

void BM_PacketTextToBytes(benchmark::State& state)
{
    const QString text = packet();
    for (auto _ : state)
        benchmark::DoNotOptimize(packetTextToBytes(text));
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PacketTextToBytes);

// One simulated device, the library opened for the raw calls, the device map set.
struct Setup {
    QTemporaryDir dir;
    void* library = nullptr;
    device_map map;
    Setup()
    {
        const QString scenario = dir.filePath(QStringLiteral("devices.json"));
        QFile file(scenario);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"devices":[{"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{x}"}]})");
        file.close();
        setenv("RAVELIN_DEVICES", scenario.toLocal8Bit().constData(), 1);
        unsetenv("RAVELIN_TARNLINK_JOURNAL");
        library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW);
        if (library)
            reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload"))();
        map.replace({{"0c458075", QJsonObject{{"DevicePath", kPath}}}});
        setActiveDeviceMap(&map);
        devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Baseline: the library's own cost, a raw entry call with a ready buffer.
void BM_PropertyWriteRawEntryBaseline(benchmark::State& state)
{
    auto write = reinterpret_cast<dcWritePropertyFn>(dlsym(setup().library, "dcWriteProperty"));
    if (!write) {
        state.SkipWithError("libTarnlink.so not found");
        return;
    }
    unsigned char buffer[2048] = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(write(reinterpret_cast<const char16_t*>(kPath.utf16()), buffer, 5, kItems));
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PropertyWriteRawEntryBaseline);

void BM_PropertyWrite440Items(benchmark::State& state)
{
    setup();
    DeviceFunctions functions;
    const QString text = packet();
    const QString length = QString::number(kItems);
    if (!functions.writeProperty("0C458075", "5", text, length)) {
        state.SkipWithError("write refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(functions.writeProperty("0C458075", "5", text, length));
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PropertyWrite440Items);

}  // namespace

BENCHMARK_MAIN();

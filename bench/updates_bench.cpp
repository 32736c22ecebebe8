// Updates, each against a baseline measured in the same run:
// - unpacking a client update package of a 20 MB payload against
//   `xz --format=lzma -d` of the same LZMA stream ("ratio", aim at most 1.1;
//   "ratio_with_files" also reads the package file and writes the records);
// - the package digest over 20 MB against QCryptographicHash ("ratio");
// - a firmware write of a 66,936-byte image with the pauses at zero, through
//   the simulated device library, against raw entry calls of the same chunks
//   ("us_per_chunk", "ratio").
#include "common/update_folder.h"
#include "device_functions/firmware/update_firmware.h"
#include "fastest_rounds.h"
#include "firmware_image_writer.h"
#include "platform/sleep.h"
#include "platform/tarnlink/tarnlink_sim.h"
#include "features/update_package.h"
#include "update_package_writer.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int kPayloadBytes = 20 * 1000 * 1000;

// A payload like a client's: program-like bytes that pack somewhat, text
// that packs well, and some that does not pack at all.
QByteArray payloadBytes()
{
    QVector<update_package_writer::Record> records;
    QByteArray text;
    for (int i = 0; text.size() < kPayloadBytes / 2; ++i)
        text += QByteArray("Application Info: line ") + QByteArray::number(i) + " of the release notes, "
                + QByteArray::number(i * 7919 % 1000) + "\n";
    records << update_package_writer::record("notes/release.txt", text.left(kPayloadBytes / 2));
    QByteArray binary(kPayloadBytes / 2, '\0');
    quint32 x = 1;
    for (int i = 0; i < binary.size(); ++i) {
        x = x * 1103515245u + 12345u;
        // Runs of repeated bytes between noise, as in program files.
        binary[i] = (i / 64) % 3 == 0 ? char(x >> 24) : char(i / 4096);
    }
    records << update_package_writer::record("bin/Ravelin", binary);
    return update_package_writer::payload(records);
}

struct PackageSetup {
    QTemporaryDir dir;
    QByteArray package;
    QString packagePath;
    QString lzmaPath;
    PackageSetup()
    {
        const QByteArray payload = payloadBytes();
        package = update_package_writer::package(payload);
        packagePath = dir.filePath("update.pkg");
        QFile out(packagePath);
        out.open(QIODevice::WriteOnly);
        out.write(package);
        out.close();
        // The same stream as an .lzma file: properties, 64-bit size, stream.
        QByteArray size(8, '\0');
        qToLittleEndian<quint64>(quint64(payload.size()), size.data());
        lzmaPath = dir.filePath("payload.lzma");
        QFile lzma(lzmaPath);
        lzma.open(QIODevice::WriteOnly);
        lzma.write(package.mid(update_package::kPropertiesOffset, update_package::kPropertiesSize) + size
                   + package.mid(update_package::kStreamOffset));
        lzma.close();
    }
};

PackageSetup& packageSetup()
{
    static PackageSetup s;
    return s;
}

bool xzDecode(const QString& file)
{
    QProcess xz;
    xz.setStandardOutputFile(QProcess::nullDevice());
    xz.start("xz", {"--format=lzma", "-d", "-c", file});
    return xz.waitForFinished(60000) && xz.exitStatus() == QProcess::NormalExit && xz.exitCode() == 0;
}

void BM_UpdatePackageUnpack(benchmark::State& state)
{
    PackageSetup& s = packageSetup();
    if (!xzDecode(s.lzmaPath)) {
        state.SkipWithError("xz --format=lzma -d failed or is missing");
        return;
    }
    QByteArray payload;
    for (auto _ : state) {
        if (!update_package::unpackPayload(s.package, &payload)) {
            state.SkipWithError("the package does not unpack");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
    const auto unpack = fastestRounds([&] { update_package::unpackPayload(s.package, &payload); },
                                      [&] { xzDecode(s.lzmaPath); });
    state.counters["ratio"] = unpack.first / unpack.second;
    const QString out = s.dir.filePath("update");
    const auto whole = fastestRounds([&] { update_package::readUpdatePackage(s.packagePath, out); },
                                     [&] { xzDecode(s.lzmaPath); });
    state.counters["ratio_with_files"] = whole.first / whole.second;
    state.counters["package_MB"] = s.package.size() / 1e6;
}
BENCHMARK(BM_UpdatePackageUnpack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sha1Digest20MB(benchmark::State& state)
{
    const QByteArray data = payloadBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(update_package::sha1Digest(data.constData(), data.size()));
    state.SetBytesProcessed(state.iterations() * data.size());
    const auto digest =
        fastestRounds([&] { benchmark::DoNotOptimize(update_package::sha1Digest(data.constData(), data.size())); },
                      [&] { benchmark::DoNotOptimize(QCryptographicHash::hash(data, QCryptographicHash::Sha1)); });
    state.counters["ratio"] = digest.first / digest.second;
}
BENCHMARK(BM_Sha1Digest20MB)->Unit(benchmark::kMillisecond);

const QString kDevicePath = QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1");
const QString kBootPath =
    QStringLiteral("\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");

void BM_FirmwareWrite66936Bytes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath("devices.json");
    QFile file(scenario);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"devices":[{"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1"}]})");
    file.close();
    setenv("RAVELIN_DEVICES", scenario.toLocal8Bit().constData(), 1);
    unsetenv("RAVELIN_TARNLINK_JOURNAL");
    void* library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW);
    if (!library) {
        state.SkipWithError("libTarnlink.so not found");
        return;
    }
    reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload"))();
    auto reset = reinterpret_cast<ResetFn>(dlsym(library, "Reset"));
    auto erase = reinterpret_cast<dcEraseRomFn>(dlsym(library, "dcEraseRom"));
    auto writeRom = reinterpret_cast<dcWriteRomFn>(dlsym(library, "dcWriteRom"));
    auto boot = reinterpret_cast<const char16_t*>(kBootPath.utf16());
    reset(reinterpret_cast<const char16_t*>(kDevicePath.utf16()), 1, 0);
    erase(boot);

    setUpdateFolder(dir.path());
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    rvl::RecordingSleeper noPauses;
    rvl::ScopedSleeper scoped(&noPauses);
    const QByteArray image = firmware_image::build(firmware_image::patternData(66936));
    QFile imageFile(dir.filePath("fw.bin"));
    imageFile.open(QIODevice::WriteOnly);
    imageFile.write(image);
    imageFile.close();
    update_firmware worker(nullptr, QString(), "fw.bin");
    devices_handler binding;
    if (!worker.loadFirmwareImage("fw.bin")) {
        state.SkipWithError("the image was refused");
        return;
    }
    const int chunks = int(update_firmware::kMaxLength / update_firmware::kChunkSize + 1);
    for (auto _ : state) {
        if (!worker.writeFirmwareChunks(kBootPath, binding)) {
            state.SkipWithError("a chunk was refused");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * chunks);
    auto raw = [&] {
        unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
        for (int i = 0; i < chunks; ++i) {
            const int n = std::min(2000, 66936 - 2000 * i);
            std::memcpy(buffer, image.constData() + update_firmware::kDataOffset + 2000 * i, size_t(n));
            benchmark::DoNotOptimize(writeRom(boot, buffer, n, 2000 * i));
        }
    };
    const auto write = fastestRounds([&] { worker.writeFirmwareChunks(kBootPath, binding); }, raw, 20);
    state.counters["us_per_chunk"] = write.first / chunks * 1e6;
    state.counters["ratio"] = write.first / write.second;
    setUpdateFolder(QString());
    dlclose(library);
}
BENCHMARK(BM_FirmwareWrite66936Bytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

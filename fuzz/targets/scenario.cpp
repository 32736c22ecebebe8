// The scenario file: its reader, then the simulated device library serving
// it and the device scan reading the device table the library fills.
//
// Checks: a reader that refuses names why and keeps no device; every device
// kept has a path and its numbers in range; the library serves exactly the
// devices read; the scan files at most the 127 devices the table holds, each
// under the path of a scenario device (cut to the table's field); no
// library call is left holding the binding's lock.
#include "fuzz_support.h"
#include "simulated_library.h"

#include "device_functions/devices/device_functions.h"
#include "platform/scenario.h"
#include "platform/sleep.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace {

DeviceFunctions* scanner = nullptr;
rvlfuzz::SimulatedLibrary* library = nullptr;
QString scenarioPath;
rvl::RecordingSleeper sleeper;

bool servesPath(const std::vector<rvl::ScenarioDevice>& devices, const QString& path)
{
    // The table's path field holds 509 code units and the NUL; a path with
    // a NUL of its own ends there.
    constexpr int kPathUnits = rvl::kEntryPathSize / 2 - 1;
    return std::any_of(devices.begin(), devices.end(), [&](const rvl::ScenarioDevice& d) {
        const QString listed = d.path.left(kPathUnits);
        return listed.left(listed.indexOf(QChar(0))) == path;
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    scenarioPath = rvlfuzz::scratchFolder() + QStringLiteral("/devices.json");
    setenv(rvl::kScenarioVariableName, scenarioPath.toLocal8Bit().constData(), 1);
    rvl::installSleeper(&sleeper);
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    scanner = new DeviceFunctions;
    library = new rvlfuzz::SimulatedLibrary;
    if (!scanner->isLoaded())
        rvlfuzz::fail(__FILE__, __LINE__, QStringLiteral("the binding did not load the simulated library"));
    // The first scan starts the simulated HID backend, which reads the
    // scenario of that moment once for the process: let it read the seed.
    QFile seed(QStringLiteral(FUZZ_SEED_DIR "/demo.json"));
    QFile file(scenarioPath);
    if (!seed.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly) || file.write(seed.readAll()) <= 0)
        rvlfuzz::fail(__FILE__, __LINE__, "cannot write " + scenarioPath);
    file.close();
    library->reload();
    scanner->scanDevices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));

    // Qt's JSON reader loses the earlier value of a key an object repeats
    // when that value is an object: its leak, not the reader's.
    QString error;
    std::vector<rvl::ScenarioDevice> devices;
    {
        rvlfuzz::IgnoreLeaks qtJson;
        devices = rvl::parseScenario(text, &error);
    }
    FUZZ_CHECK(devices.empty() || error.isEmpty(), "devices kept from a refused scenario: " + error);
    for (const rvl::ScenarioDevice& device : devices) {
        FUZZ_CHECK(!device.path.isEmpty(), "a device without a path");
        FUZZ_CHECK(device.battery >= 0 && device.battery <= 255, QString::number(device.battery));
        FUZZ_CHECK(device.status >= 0 && device.status <= 255, QString::number(device.status));
        for (auto it = device.properties.begin(); it != device.properties.end(); ++it)
            FUZZ_CHECK(it.key() >= 0 && it.key() <= 255, QString::number(it.key()));
    }
    if (devices.empty())
        return 0;

    QFile file(scenarioPath);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size(),
               "cannot write the scenario");
    file.close();
    int served;
    {
        rvlfuzz::IgnoreLeaks qtJson;  // the library reads the file with the same reader
        served = library->reload();
    }
    FUZZ_CHECK(served == int(devices.size()), "the library serves other devices than the reader read");

    const DeviceMap map = scanner->scanDevices();
    FUZZ_CHECK(map.size() <= std::min<int>(int(devices.size()), rvl::kDeviceTableEntries),
               QStringLiteral("%1 records from %2 devices").arg(map.size()).arg(devices.size()));
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString path = it.value().value(QLatin1String("DevicePath")).toString();
        FUZZ_CHECK(servesPath(devices, path), "a record under a path no device has: " + path);
    }
    FUZZ_CHECK(devices_handler::tarnlinkLock.tryLock(), "the binding's lock is still held");
    devices_handler::tarnlinkLock.unlock();
    sleeper.clear();
    return 0;
}

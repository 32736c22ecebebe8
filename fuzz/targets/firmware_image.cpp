// A firmware image file into the firmware update, whole: the image checks,
// the boot loader of a simulated mouse, the chunk writer, the page's
// progress. Pauses take no time.
//
// Checks: the update ends with exactly one of "100" and "-1"; "100" only when
// the device holds the image's data as the file gave it; a refused image never
// touches the device; every chunk lies within the image and the library's
// buffer; the image file is gone afterwards; nothing is written outside the
// update folder.
#include "fuzz_support.h"
#include "recording_page_events.h"
#include "simulated_library.h"

#include "common/page_events.h"
#include "common/update_folder.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/firmware/update_firmware.h"
#include "platform/sleep.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstring>

namespace {

const QString kKey = QStringLiteral("QWT-GMC-V1.1.0");
constexpr const char* kPath = "\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#m1";
const QString kBoot = QStringLiteral("\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");

RecordingPageEvents* page = nullptr;
rvlfuzz::SimulatedLibrary* library = nullptr;
rvl::RecordingSleeper sleeper;
device_map devices;
QString imageFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    imageFolder = rvlfuzz::scratchFolder() + QStringLiteral("/app/update");
    QDir().mkpath(imageFolder);
    setUpdateFolder(imageFolder);

    rvl::installSleeper(&sleeper);
    page = new RecordingPageEvents;
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    devices.replace({{kKey, QJsonObject{{"DevicePath", kPath}, {"Version", kKey}}}});
    setActiveDeviceMap(&devices);
    library = new rvlfuzz::SimulatedLibrary;
    library->serveOne(kPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    library->reload();
    page->clear();
    const QString imagePath = imageFolder + QStringLiteral("/fw.bin");
    {
        QFile file(imagePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the image");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        rvlfuzz::WriteGuard guard(imageFolder);
        update_firmware worker(nullptr, kKey, QStringLiteral("fw.bin"));
        worker.UpdateFirmware();
    }
    QStringList progress;
    for (const RecordedPageEvent& event : page->events())
        progress << (event.name == QLatin1String("RefreshUpdateState") ? event.values.value(0) : event.name);
    FUZZ_CHECK(!progress.isEmpty() && (progress.last() == QLatin1String("100") || progress.last() == QLatin1String("-1")) &&
                   progress.count(QStringLiteral("100")) + progress.count(QStringLiteral("-1")) == 1,
               "the page was told " + progress.join(QLatin1Char(',')));
    FUZZ_CHECK(!QFile::exists(imagePath), "the image file stays");

    int chunks = 0;
    const QList<QJsonObject> calls = library->calls();
    for (const QJsonObject& call : calls) {
        if (call.value("entry").toString() != QLatin1String("dcWriteRom"))
            continue;
        ++chunks;
        const int length = call.value("length").toInt(), offset = call.value("offset").toInt();
        FUZZ_CHECK(length >= 0 && length <= 2048 && offset >= 0 && offset + length <= update_firmware::kMaxLength,
                   QStringLiteral("a chunk of %1 bytes at %2").arg(length).arg(offset));
    }
    if (progress.size() == 1)
        FUZZ_CHECK(calls.size() <= 1, "a refused image touched the device");
    if (progress.last() == QLatin1String("100")) {
        // The image's data as the file holds it (a short file reads as 0 after its end).
        QByteArray image(update_firmware::kImageSize, '\0');
        std::memcpy(image.data(), data, qMin<size_t>(size, size_t(image.size())));
        const qint64 length = qFromLittleEndian<qint64>(image.constData() + update_firmware::kLengthOffset);
        QByteArray rom(int(length), '\0');
        const int written = library->rom(reinterpret_cast<const char16_t*>(kBoot.utf16()),
                                  reinterpret_cast<unsigned char*>(rom.data()), rom.size());
        FUZZ_CHECK(written >= length && rom == image.mid(update_firmware::kDataOffset, int(length)),
                   QStringLiteral("\"100\" for a device that holds %1 of %2 bytes as sent").arg(written).arg(length));
        FUZZ_CHECK(chunks == length / update_firmware::kChunkSize + 1, QStringLiteral("%1 chunks").arg(chunks));
    }
    sleeper.clear();
    return 0;
}

// A configuration document into the configuration dispatcher and the
// appliers it picks, through the simulated device library, as the page
// command hands it over: one property device of the scenario is attached
// under every device key the templates name, pauses take no time, the
// screen folder lies in the scratch folder.
//
// Checks: every length the library is handed lies within its 2048-byte
// buffer; an echo of the request is the request itself; the run leaves no
// lock held: a second request after it runs, writes its property and is
// echoed.
#include "fuzz_support.h"
#include "recording_page_events.h"
#include "simulated_library.h"

#include "common/page_events.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/appliers/screen_folder.h"
#include "platform/sleep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <QThreadPool>


namespace {

constexpr const char* kDevicePath = "\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001";
constexpr int kBufferSize = 2048;

rvlfuzz::SimulatedLibrary* library = nullptr;
RecordingPageEvents* page = nullptr;
rvl::RecordingSleeper sleeper;
device_map devices;
device_data_handler* handler = nullptr;

const QString kProbe = QStringLiteral(
    "<configuration Ver=\"K2.0\"><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"TJN-ZKC-V1.2.0\"/>"
    "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"7\" action=\"set\"/></configuration>");

bool runsEnd() { return QThreadPool::globalInstance()->waitForDone(20000); }

// The device keys of every template: each names the one simulated device.
DeviceMap everyTemplateDevice()
{
    DeviceMap map;
    QDirIterator it(QStringLiteral(":/drive"));
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        pugi::xml_document document;
        if (!document.load_buffer(text.constData(), size_t(text.size())))
            continue;
        const QString key = device_data_handler::requestDeviceKey(document).toUpper();
        if (!key.isEmpty() && key != QLatin1String("SYNC"))
            map.insert(key, QJsonObject{{"DevicePath", kDevicePath}, {"Version", key}});
    }
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    initDriveResources();

    const QString screen = rvlfuzz::scratchFolder() + QStringLiteral("/app/screen");
    QDir().mkpath(screen);
    setScreenFolder(screen);
    QFile image(screen + QStringLiteral("/logo.png"));
    if (image.open(QIODevice::WriteOnly))
        image.write("an image the page may name");

    rvl::installSleeper(&sleeper);
    page = new RecordingPageEvents;
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    devices.replace(everyTemplateDevice());
    setActiveDeviceMap(&devices);

    library = new rvlfuzz::SimulatedLibrary;
    library->serveOne(kDevicePath, R"("firmware":"TJN-ZKC-V1.2.0-01","properties":{"8":"01","160":"0203"})");

    handler = new device_data_handler(new QThread);
    handler->loadBuiltInKeyCodeTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    library->reload();
    const QString request = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    handler->slot_writeDevice(request);
    FUZZ_CHECK(runsEnd(), "the run did not end");

    for (const QJsonObject& call : library->calls()) {
        if (!call.contains(QLatin1String("length")))
            continue;
        const int length = call.value(QLatin1String("length")).toInt();
        FUZZ_CHECK(length >= 0 && length <= kBufferSize,
                   QStringLiteral("%1 handed a length of %2").arg(call.value("entry").toString()).arg(length));
    }
    for (const RecordedPageEvent& sent : page->events()) {
        // The page is sent its request back, or a read-back document.
        const QString text = sent.values.value(0);
        FUZZ_CHECK(sent.name == QLatin1String("OnNotifySaveXml") &&
                       (text == request || text.contains(QLatin1String("configuration"))),
                   "the page was sent something else: " + sent.name + " " + text.left(200));
    }
    page->clear();

    library->reload();
    handler->slot_writeDevice(kProbe);
    FUZZ_CHECK(runsEnd(), "the second request did not end: is a lock still held?");
    const QList<QJsonObject> calls = library->calls();
    FUZZ_CHECK(calls.size() == 1 && calls[0].value("entry").toString() == QLatin1String("dcWriteProperty") &&
                   calls[0].value("data").toString() == QLatin1String("07"),
               "the second request did not write its property");
    FUZZ_CHECK(page->events() == (QVector<RecordedPageEvent>{{"OnNotifySaveXml", {kProbe}}}),
               "the second request was not echoed");
    page->clear();
    FUZZ_CHECK(devices_handler::tarnlinkLock.tryLock(), "the binding's lock is still held");
    devices_handler::tarnlinkLock.unlock();
    sleeper.clear();
    return 0;
}

// A configuration document for the RGB keyboard ("05AC024F"), the wireless
// mouse ("258A002E") or several devices at once ("SYNC") into the
// configuration dispatcher and the applier it picks, as the page command
// hands it over: through the bindings of the application folder's device
// libraries, over the simulated HID backend's wireless mouse (device 0) and
// RGB keyboard (device 1), both opened once as the device scan opens them;
// the areas they read back start empty for each input. Pauses take no time.
//
// Checks: these appliers answer the page nothing; a device the request does
// not name gets no report (a sync request may name both); every report that
// crossed is as long as its collection's reports of that kind; the run ends
// and leaves no lock held: a request afterwards for the device it named (the
// keyboard when it named none, both for sync) runs and reaches it.
#include "fuzz_support.h"
#include "recording_page_events.h"
#include "simulated_hid.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_notice_receiver.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"
#include "platform/sleep.h"

#include <QThread>
#include <QThreadPool>

#include <string>
#include <thread>

namespace {

namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;

constexpr int kMouse = 0, kKeyboard = 1;
constexpr const char* kHidDevices = R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})";
constexpr const char* kMouseVendor = "vid_258a";
constexpr const char* kKeyboardVendor = "vid_05ac";

RecordingPageEvents* page = nullptr;
rvl::RecordingSleeper sleeper;
device_map devices;
device_notice_receiver* receiver = nullptr;
DeviceFunctions* functions = nullptr;
device_data_handler* handler = nullptr;
rvlfuzz::SimulatedHid backend;

// The libraries' pauses take no time; they only let the other threads run.
void noPause(unsigned) { std::this_thread::yield(); }
void noTrace(const char*) {}

bool runsEnd() { return QThreadPool::globalInstance()->waitForDone(20000); }

QString request(const char* usbId, const char* body)
{
    return QStringLiteral("<configuration Ver=\"K2.0\"><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"%1\"/>%2"
                          "</configuration>")
        .arg(QLatin1String(usbId), QLatin1String(body));
}

// A lighting mode for the keyboard, a light colour for the mouse.
const QString kKeyboardProbe = request("05AC024F",
                                       "<light><mode index=\"0\" name=\"Default\" action=\"set\">"
                                       "<key name=\"LightMode\" value=\"3\"/></mode></light>");
const QString kMouseProbe = request("258A002E",
                                    "<light><mode index=\"0\" name=\"Default\" action=\"set\">"
                                    "<key name=\"LightMode\" value=\"2\"/><key name=\"LightRGB\" value=\"FF8000\"/>"
                                    "</mode></light>");

// Both devices as the scan leaves them: listed, and opened by the bindings.
void openDevices()
{
    backend.load(kHidDevices, 2);
    if (!functions->keyboard()->initKeyboard() || !functions->mouse()->initMouse())
        rvlfuzz::fail(__FILE__, __LINE__, "the libraries do not open the simulated devices");
}

// The areas the libraries read back start empty for each input, as a fresh
// device has them, so that an input runs alike whatever ran before it.
void clearReadBackAreas()
{
    for (int area : {0x11, 0x21, 0x31})
        sim::setMemory(kMouse, area, {});
    for (int area : {0xB6, 0xB8, 0xBC, 0xC0, 0xD4})
        sim::setMemory(kKeyboard, area, {});
    sim::clearRecords();
}

bool reached(const sim::Record& r, const char* vendor)
{
    return (r.call == sim::Call::SetFeature || r.call == sim::Call::GetFeature) &&
           r.path.find(vendor) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    initDriveResources();
    hid::installSleep(&noPause);
    hid::installDebugOutput(&noTrace);
    rvl::installSleeper(&sleeper);
    page = new RecordingPageEvents;
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
    // The device access library is loaded with the device functions; it has
    // no scenario of its own here and serves no device.
    receiver = new device_notice_receiver;
    setMainWindowHandle(receiver->handle());
    functions = new DeviceFunctions;
    setMainDeviceFunctions(functions);
    devices.replace({{"05AC024F", QJsonObject{{"DevicePath", "k"}, {"Version", "05AC024F"}}},
                     {"258A002E", QJsonObject{{"DevicePath", "m"}, {"Version", "258A002E"}}}});
    setActiveDeviceMap(&devices);
    openDevices();
    handler = new device_data_handler(new QThread);
    handler->loadBuiltInKeyCodeTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    clearReadBackAreas();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    handler->slot_writeDevice(text);
    FUZZ_CHECK(runsEnd(), "the run did not end");

    const std::vector<sim::Record> records = sim::records();
    pugi::xml_document document;
    const QByteArray utf8 = text.toUtf8();
    QString key;
    if (document.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        key = device_data_handler::requestDeviceKey(document).toUpper();
    const bool sync = key == QLatin1String("SYNC");
    const bool forMouse = sync || key == QLatin1String("258A002E");
    const bool forKeyboard = sync || key == QLatin1String("05AC024F");
    for (const sim::Record& r : records) {
        if (reached(r, kMouseVendor))
            FUZZ_CHECK(forMouse, "a request for " + key + " reached the mouse");
        if (reached(r, kKeyboardVendor))
            FUZZ_CHECK(forKeyboard, "a request for " + key + " reached the keyboard");
    }
    backend.checkLengths(records);
    FUZZ_CHECK(page->events().isEmpty(), "the page was sent " + page->events().value(0).name);

    // The device the request was for takes a request after it; one for no
    // device is followed by one for the keyboard, which runs the
    // dispatcher's road again.
    sim::clearRecords();
    const bool probeKeyboard = forKeyboard || !forMouse;
    if (probeKeyboard)
        handler->slot_writeDevice(kKeyboardProbe);
    if (forMouse)
        handler->slot_writeDevice(kMouseProbe);
    FUZZ_CHECK(runsEnd(), "the requests after it did not end: is a lock still held?");
    const std::vector<sim::Record> after = sim::records();
    if (probeKeyboard)
        FUZZ_CHECK(rvlfuzz::wroteFeature(after, kKeyboardVendor, 0x06, 2, 0xB6),
                   "the keyboard's lighting mode did not reach it");
    if (forMouse)
        FUZZ_CHECK(rvlfuzz::wroteFeature(after, kMouseVendor, 0x08, 1, 0x11),
                   "the mouse's light colour did not reach it");
    sim::clearRecords();
    page->clear();
    sleeper.clear();
    return 0;
}

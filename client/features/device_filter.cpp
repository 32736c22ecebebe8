#include "features/device_filter.h"

#include "common/log_ring.h"
#include "common/page_events.h"
#include "device_functions/devices/device_functions.h"
#include "shell/page_commands.h"

#include <QThread>

#include <exception>

#include <sys/resource.h>

namespace {

struct HotKey {
    quint16 scanCode;
    const char* name;
};
// Released keys (state exactly "up": no E0/E1 prefix) that tell the page.
constexpr HotKey hotKeys[] = {
    {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x57, "F11"}, {0x58, "F12"}, {0x3A, "F12"},
};

struct MappedButton {
    quint16 state;
    unsigned char code;
    unsigned char pressValue;
};
constexpr MappedButton mappedPresses[] = {
    {rvl::kLeftDown, 1, 0x74},   {rvl::kRightDown, 2, 0x75}, {rvl::kMiddleDown, 4, 0x76},
    {rvl::kButton4Down, 10, 0x77}, {rvl::kButton5Down, 8, 0x78},
};
constexpr quint16 mappedReleases[] = {rvl::kLeftUp, rvl::kRightUp, rvl::kButton4Up, rvl::kButton5Up};

void sendHotKey(const QString& name)
{
    if (PageEventSink* sink = clientHandler())
        sink->sendHotKey(name);
}

}  // namespace

DEVICE_FILTER::DEVICE_FILTER(QThread* thread, std::unique_ptr<rvl::StrokeSource> source, DeviceFunctions* devices)
    : source_(std::move(source)), devices_(devices)
{
    moveToThread(thread);
    connect(thread, SIGNAL(started()), this, SLOT(start()));
}

DEVICE_FILTER::~DEVICE_FILTER() = default;

bool DEVICE_FILTER::isExcludedDevice(const QString& hardwareId)
{
    return hardwareId.contains(QLatin1String("corvanevd"), Qt::CaseSensitive)
           || hardwareId.contains(QLatin1String("VID_258A&PID_0014"), Qt::CaseSensitive);
}

QString DEVICE_FILTER::hotKeyName(const rvl::KeyStroke& stroke)
{
    if (stroke.state != rvl::kKeyUp)
        return QString();
    for (const HotKey& key : hotKeys) {
        if (key.scanCode == stroke.code)
            return QString::fromLatin1(key.name);
    }
    return QString();
}

bool DEVICE_FILTER::mapMouseButtons(const rvl::MouseStroke& stroke)
{
    bool mapped = false;
    for (const MappedButton& button : mappedPresses) {
        if (stroke.state == button.state) {
            lastButtonCode_ = button.code;
            buttonReport_ = {1, 0, button.code, button.pressValue};
            mapped = true;
        }
    }
    for (quint16 release : mappedReleases) {
        if (stroke.state == release) {
            buttonReport_[0] = 1;
            buttonReport_[1] = 1;
            buttonReport_[2] = static_cast<unsigned char>(lastButtonCode_);
            mapped = true;
        }
    }
    if (!mapped)
        return false;
    if (devices_)
        devices_->notifyDevice(PageCommands::specialDeviceVersion, buttonReport_.data());
    return true;
}

void DEVICE_FILTER::setMappingOn(bool on)
{
    mappingOn_.store(on);
    source_->setMouseGrab(on);
}

void DEVICE_FILTER::stop() { source_->close(); }

bool DEVICE_FILTER::takes(const rvl::Stroke& stroke)
{
    if (stroke.kind == rvl::Stroke::Other || isExcludedDevice(source_->hardwareId(stroke.device)))
        return false;
    if (stroke.kind == rvl::Stroke::Keyboard) {
        // Hot keys keep working for the system.
        const QString name = hotKeyName(stroke.key);
        if (!name.isEmpty())
            sendHotKey(name);
        return false;
    }
    if (stroke.mouse.state == rvl::kMiddleUp) {
        sendHotKey(QStringLiteral("F11"));
        return false;
    }
    return mappingOn_.load() && mapMouseButtons(stroke.mouse);
}

void DEVICE_FILTER::start()
{
    // Every stroke of the machine waits for this loop. Raising the priority
    // needs a privilege the program usually lacks; it then runs as it is.
    if (setpriority(PRIO_PROCESS, 0, -10) != 0)
        logPrintf("hot-key filter: runs at normal priority\n");
    source_->setMouseGrab(mappingOn_.load());
    rvl::Stroke stroke;
    bool handled = true;
    try {
        while (source_->receive(&stroke)) {
            handled = false;
            if (!takes(stroke))
                source_->send(stroke);
            handled = true;
        }
    } catch (const std::exception& error) {
        logPrintf("hot-key filter stopped: %s\n", error.what());
    } catch (...) {
        logPrintf("hot-key filter stopped\n");
    }
    // A stroke whose handling failed still reaches the system.
    if (!handled) {
        try {
            source_->send(stroke);
        } catch (...) {
        }
    }
    // However the loop ended, the system gets its mice back.
    source_->close();
}

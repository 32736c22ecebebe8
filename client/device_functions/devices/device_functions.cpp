#include "device_functions/devices/device_functions.h"

#include "device_functions/devices/hid_session.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/ms_handler.h"
#include "device_functions/keys/packet_text.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

using namespace rvl;

namespace {

constexpr int kPropertyValueOffset = 8;

// The hidapi holders outlive their DeviceFunctions: they stay alive, and
// reachable, until the process ends.
QMutex keptSessionsMutex;  // guards keptSessions
std::vector<hidSession*>* keptSessions = new std::vector<hidSession*>;

hidSession* newKeptSession()
{
    auto* session = new hidSession;
    QMutexLocker locker(&keptSessionsMutex);
    keptSessions->push_back(session);
    return session;
}

QString devicePath(const QString& deviceKey, bool* found)
{
    const QJsonObject record = lookupDevice(deviceKey);
    *found = !record.isEmpty();
    return record.value(QLatin1String("DevicePath")).toString();
}

int decimal(const QString& text) { return decimalText(text); }

}  // namespace

DeviceFunctions::DeviceFunctions() : devices_handler(nullptr, nullptr), hidSession_(newKeptSession())
{
    kbHandler_ = new kb_handler;
    msHandler_ = new ms_handler;
    hidSession_->printVersionBanner();
}

DeviceFunctions::~DeviceFunctions()
{
    delete kbHandler_;
    delete msHandler_;
}

bool DeviceFunctions::writePacket(Writer writer, const QString& deviceKey, const QString& index, const QString& packet,
                                  const QString& length)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    if (!found)
        return false;
    const int count = decimal(length);
    unsigned char buffer[kTarnlinkBufferSize] = {};
    if (packetTextIntoBytes(packet, buffer, kTarnlinkBufferSize) != count || count > kTarnlinkBufferSize)
        return false;
    return (this->*writer)(path, buffer, count, decimal(index));
}

bool DeviceFunctions::writeProperty(const QString& deviceKey, const QString& index, const QString& packet,
                                    const QString& length)
{
    return writePacket(&devices_handler::dcWriteProperty, deviceKey, index, packet, length);
}

bool DeviceFunctions::writePropertyForVdr(const QString& deviceKey, const QString& index, const QString& packet,
                                          const QString& length)
{
    return writePacket(&devices_handler::dcWritePropertyForVDR, deviceKey, index, packet, length);
}

bool DeviceFunctions::writeHfdData(const QString& deviceKey, const QString& index, const QString& packet,
                                   const QString& length)
{
    return writePacket(&devices_handler::dcWriteHFDData, deviceKey, index, packet, length);
}

bool DeviceFunctions::writeStartTr(const QString& deviceKey, const QString& index, const QString& packet,
                                   const QString& length)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    if (!found)
        return false;
    const QVector<QStringView> items = packetItems(packet);
    unsigned char buffer[kTarnlinkBufferSize] = {};
    buffer[0] = static_cast<unsigned char>(packetItemToByte(items.value(0)));
    // The library reads length bytes of the buffer: never let it read past
    // it, nor hand it a negative count.
    return dcWriteStartTr(path, buffer, std::clamp(decimal(length), 0, kTarnlinkBufferSize), decimal(index));
}

bool DeviceFunctions::clearProperty(const QString& deviceKey, int index, int length)
{
    if (length > kTarnlinkBufferSize)
        return false;
    bool found;
    const QString path = devicePath(deviceKey, &found);
    const unsigned char zeros[kTarnlinkBufferSize] = {};
    return dcWriteProperty(path, zeros, length, index);
}

QString DeviceFunctions::readProperty(const QString& deviceKey, int index, int length, bool* answered)
{
    if (answered)
        *answered = false;
    bool found;
    const QString path = devicePath(deviceKey, &found);
    if (!found)
        return QString();
    const TarnlinkBuffer buffer = dcReadProperty(path, length, index, answered);
    const int count = std::min(length, kTarnlinkBufferSize - kPropertyValueOffset);
    return readBackText(buffer.data() + kPropertyValueOffset, count);
}

QString DeviceFunctions::readHfdData(const QString& deviceKey, int index, int length)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    if (!found)
        return QString();
    const TarnlinkBuffer buffer = dcReadHFDData(path, length, index);
    return readBackText(buffer.data(), std::min(length, kTarnlinkBufferSize));
}

bool DeviceFunctions::propertyIsEmpty(const QString& deviceKey, int index, int length)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    const TarnlinkBuffer buffer = dcReadProperty(path, length, index);
    const int count = std::min(length, kTarnlinkBufferSize - kPropertyValueOffset);
    const unsigned char* value = buffer.data() + kPropertyValueOffset;
    return count <= 0 || std::all_of(value, value + count, [](unsigned char b) { return b == 0; });
}

bool DeviceFunctions::resetDevice(const QString& deviceKey)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    return found && Reset(path, 2, 0);
}

bool DeviceFunctions::notifyDevice(const QString& deviceKey, unsigned char* data)
{
    bool found;
    const QString path = devicePath(deviceKey, &found);
    if (found)
        dcNotifyDevice(path, data, 2);
    return false;
}

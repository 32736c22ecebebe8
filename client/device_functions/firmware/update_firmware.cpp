#include "device_functions/firmware/update_firmware.h"

#include "common/confined_path.h"
#include "common/log_ring.h"
#include "common/page_events.h"
#include "common/regular_file.h"
#include "common/update_folder.h"
#include "device_functions/devices/device_map.h"
#include "platform/sleep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <cstring>

namespace {

// Two erase and write runs at once would interleave on the device.
std::atomic<bool> updateRunning{false};

void sendUpdateState(const char* progress)
{
    if (PageEventSink* sink = clientHandler())
        sink->sendUpdateState(QString::fromLatin1(progress));
}

}  // namespace

update_firmware::update_firmware(QThread* thread, const QString& version, const QString& filePath)
    : devices_handler(nullptr, nullptr), version_(version), filePath_(filePath), ownThread_(thread)
{
    if (!thread)
        return;
    moveToThread(thread);
    connect(thread, SIGNAL(started()), this, SLOT(UpdateFirmware()));
}

update_firmware::~update_firmware() = default;

QThread* update_firmware::start(const QString& version, const QString& filePath)
{
    if (updateRunning.exchange(true)) {
        // "RefreshUpdateState" names no update: a "-1" here would read as the
        // failure of the one writing the device now. The refused image is
        // not read, so it stays for an update once this one is done.
        logPrintf("Firmware update refused, another update is running: device %.64s, image %.200s\n",
                  version.toUtf8().constData(), filePath.toUtf8().constData());
        return nullptr;
    }
    auto* thread = new QThread();
    auto* worker = new update_firmware(thread, version, filePath);
    // Both run on the worker's thread just before it ends.
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, [] { updateRunning = false; });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

bool update_firmware::isRunning() { return updateRunning.load(); }

qint64 update_firmware::length() const { return qFromLittleEndian<qint64>(image_.data() + kLengthOffset); }

quint32 update_firmware::checkValue() const { return qFromLittleEndian<quint32>(image_.data() + kCheckOffset); }

bool update_firmware::loadFirmwareImage(const QString& path)
{
    // The file is deleted once read: only an image the update folder holds.
    const QString file = confinedPath(updateFolder(), path);
    if (file.isEmpty())
        return false;
    // A FIFO or a device there would hold the update up for good, and with
    // it every later one.
    QByteArray bytes;
    const bool read = readRegularFile(file, kImageSize + 1, &bytes);
    if (QFileInfo(file).isFile())
        QFile::remove(file);
    if (!read)
        return false;
    image_.fill(0);
    std::memcpy(image_.data(), bytes.constData(), size_t(bytes.size()));
    return isFirmwareImage(bytes);
}

bool update_firmware::isFirmwareImage(const QByteArray& bytes)
{
    if (bytes.size() > kImageSize)
        return false;
    // Read as the update reads it: padded with 0 to the image size.
    QByteArray image = bytes;
    image.append(QByteArray(kImageSize - bytes.size(), '\0'));
    const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
    const qint64 length = qFromLittleEndian<qint64>(data + kLengthOffset);
    // An empty image would erase the device and write nothing.
    return qFromLittleEndian<quint32>(data) == kMagic && qFromLittleEndian<quint32>(data + 4) == 0 && length >= 1
           && length <= kMaxLength;
}

QStringList update_firmware::imagesIn(const QString& folder)
{
    QStringList images;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : files) {
        // Only what the update would take from the folder, read as the
        // update reads it.
        if (confinedPath(folder, info.fileName()).isEmpty())
            continue;
        QByteArray bytes;
        if (readRegularFile(info.filePath(), kImageSize + 1, &bytes) && isFirmwareImage(bytes))
            images << info.fileName();
    }
    return images;
}

bool update_firmware::writeFirmwareChunks(const QString& bootPath, devices_handler& binding)
{
    const qint64 count = length() / kChunkSize + 1;
    int remaining = int(length());
    for (qint64 i = 0; i < count; ++i, remaining -= kChunkSize) {
        const int n = qMin(remaining, kChunkSize);
        unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
        std::memcpy(buffer, image_.data() + kDataOffset + kChunkSize * i, size_t(n));
        const int written = binding.dcWriteRom(bootPath, buffer, n, int(kChunkSize * i));
        // Writing on after a failed chunk would report a broken image as done.
        if (written != 1)
            return false;
        rvl::sleepMs(20);
    }
    return true;
}

void update_firmware::UpdateFirmware()
{
    runUpdate();
    binding_.reset();
    if (ownThread_)
        ownThread_->quit();
}

void update_firmware::runUpdate()
{
    binding_ = std::make_unique<devices_handler>();
    binding_->dcDevices();
    if (!loadFirmwareImage(filePath_)) {
        sendUpdateState("-1");
        return;
    }
    sendUpdateState("20");
    const QJsonObject record = lookupDevice(version_);
    const QString devicePath = record.value("DevicePath").toString();
    if (record.isEmpty()) {
        sendUpdateState("-1");
        return;
    }

    rvl::sleepMs(2000);
    binding_->enterBootLoader(devicePath);
    sendUpdateState("40");
    rvl::sleepMs(8000);

    unsigned char found[rvl::kDeviceExistBufferSize] = {};
    if (!binding_->dcDeviceExist(found)) {
        sendUpdateState("-1");
        return;
    }
    const QString bootPath = devices_handler::deviceExistPath(found);

    sendUpdateState("60");
    if (!binding_->dcEraseRom(bootPath)) {
        sendUpdateState("-1");
        return;
    }
    rvl::sleepMs(5000);

    sendUpdateState("70");
    if (!writeFirmwareChunks(bootPath, *binding_)) {
        sendUpdateState("-1");
        return;
    }
    rvl::sleepMs(8000);

    // What the check answers means nothing defined: it is not tested.
    binding_->CheckRom(bootPath, int(length()), checkValue());
    sendUpdateState("80");
    rvl::sleepMs(1000);

    binding_->FinishUpdateRom(bootPath);
    rvl::sleepMs(8000);
    binding_->UpdateVersion(devicePath);
    rvl::sleepMs(1000);
    binding_->Reset(devicePath, 2, 0);
    sendUpdateState("100");
}

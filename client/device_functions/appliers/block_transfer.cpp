#include "device_functions/appliers/block_transfer.h"

#include "common/log_ring.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/keys/packet_text.h"
#include "platform/sleep.h"

// name, start record, read after it, pause, block index, end byte, read after the end, final record
const block_transfer kPerKeyLightTransfer{"per-key light table", "19", "0x81", "9", 19, 576, 0, "19", "0x81", 0, nullptr};
const block_transfer kLightModeTransfer{"light-mode table", "19", nullptr, "6", 19, 384, 0, "19", "0x00", 0, "240"};
const block_transfer kKeyMatrixTransfer{"key matrix", "17", nullptr, "10", 17, 10, 0, "11", "0x00", 0, "24"};
const block_transfer kMacroTransfer{"macro table", "21", "0x00", "9", 21, 1, 10, "19", "0x00", 1, nullptr};

namespace {

constexpr int kRecordPauseMs = 10;
constexpr int kEndPauseMs = 30;
const QString kEndIndex = QStringLiteral("2");

}  // namespace

bool sendBlockTransfer(DeviceFunctions& device, const QString& deviceKey, const block_transfer& kind,
                       const QString& startByte, const QByteArray& image)
{
    int failures = 0;
    auto took = [&failures](bool ok) { failures += ok ? 0 : 1; };
    const QString zero = QStringLiteral("0");

    took(device.writeStartTr(deviceKey, QLatin1String(kind.startIndex),
                             kind.startByte ? QString(QLatin1String(kind.startByte)) : startByte,
                             QLatin1String(kind.startLength)));
    rvl::sleepMs(kRecordPauseMs);
    device.readHfdData(deviceKey, kind.readIndex, kind.readLength);
    if (kind.pauseAfterReadMs > 0)
        rvl::sleepMs(kind.pauseAfterReadMs);

    const QString blockIndex = QLatin1String(kind.blockIndex);
    const QString blockLength = QString::number(kTransferBlockSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.constData());
    for (int at = 0; at + kTransferBlockSize <= image.size(); at += kTransferBlockSize) {
        took(device.writeHfdData(deviceKey, blockIndex, readBackText(bytes + at, kTransferBlockSize), blockLength));
        rvl::sleepMs(kRecordPauseMs);
    }

    rvl::sleepMs(kRecordPauseMs);
    took(device.writeStartTr(deviceKey, kEndIndex, QLatin1String(kind.endByte), zero));
    rvl::sleepMs(kEndPauseMs);
    device.readHfdData(deviceKey, kEndIndex.toInt(), kind.endReadLength);
    if (kind.finalIndex)
        took(device.writeStartTr(deviceKey, QLatin1String(kind.finalIndex), QStringLiteral("0x00"), zero));

    if (failures)
        logPrintf("Block transfer of the %s: %d of its records and blocks failed, device %.64s\n", kind.name, failures,
                  deviceKey.toUtf8().constData());
    return failures == 0;
}

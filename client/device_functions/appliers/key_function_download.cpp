// The key-function download: one key record, the function's bytes with their
// play settings, written to a button's property.
#include "common/log_ring.h"
#include "device_functions/appliers/applier_run.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/keys/key_function_encoder.h"

#include <QDebug>
#include <QStringList>

const QString device_data_handler::kClearedKeyRecord =
    QStringLiteral("0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");

namespace {

// Each profile's macros lie this far past its button's property and number.
constexpr int kMacroSlotOffset = 89;
// The macro header counts the macro's items in one byte.
constexpr int kMacroItemCountMax = 255;

// Logs why a download writes nothing; the result is the download's.
bool refused(const QString& deviceKey, const QString& why)
{
    logPrintf("Key function download refused, %.200s: device %.64s\n", why.toUtf8().constData(),
              deviceKey.toUtf8().constData());
    return false;
}

}  // namespace

bool device_data_handler::downloadKeyFunction(QString deviceKey, QString property, QString profile, QString task,
                                              QString type, QString playCount, QString, QString playType, QString)
{
    currentDeviceKey = deviceKey;
    if (!loadKeyTableDocument(QStringLiteral("D2.0")))
        return false;
    // Every number here ends up as one byte of the record or names the
    // property it goes to: a number that does not fit would reach another
    // button or another macro.
    int propertyNumber = 0, profileNumber = 0, count = 0;
    if (!applier_run::boundedNumber(property, 0, 0xFF, &propertyNumber))
        return refused(deviceKey, QStringLiteral("property \"%1\" is no property number").arg(property.left(32)));
    const int profiles = deviceProfileCount(deviceKey);
    if (!applier_run::boundedNumber(profile, 1, profiles, &profileNumber))
        return refused(deviceKey,
                       QStringLiteral("profile \"%1\" is none of 1 to %2").arg(profile.left(32)).arg(profiles));
    if (!playCount.isEmpty() && !applier_run::boundedNumber(playCount, 0, 0xFF, &count))
        return refused(deviceKey, QStringLiteral("play count \"%1\" is no number from 0 to 255").arg(playCount.left(32)));
    if (playType.contains(QLatin1Char(',')))
        return refused(deviceKey, QStringLiteral("play type \"%1\" is more than one item").arg(playType.left(32)));

    QString function = keyFunctionPacket(deviceKey, type, task);
    const QString kind = type.toUpper();
    if (kind == QLatin1String("MACRO") || kind == QLatin1String("MACROS")) {
        const QStringList items = function.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const int slot = propertyNumber + profileNumber + kMacroSlotOffset;
        if (slot > 0xFF)
            return refused(deviceKey, QStringLiteral("macro slot %1 is past the last property").arg(slot));
        if (kind == QLatin1String("MACRO") && items.size() > kMacroItemCountMax)
            return refused(deviceKey, QStringLiteral("macro of %1 items is too long").arg(items.size()));
        const QStringList head = kind == QLatin1String("MACRO")
                                     ? QStringList{QStringLiteral("0x04"), hexItem(slot), hexItem(items.size()),
                                                   QStringLiteral("0x00")}
                                     : QStringList{QStringLiteral("0x04"), hexItem(slot), hexItem(items.size() & 0xFF),
                                                   hexItem(items.size() >> 8)};
        function = head.join(QLatin1Char(',')) + QLatin1Char(',') + items.join(QLatin1Char(','));
    }
    // An unknown type, or a function that yields nothing, clears the button.
    const bool clears = function.isEmpty();
    if (!clears)
        qDebug() << function.left(4);

    // A mouse-button function (beginning 0x01) is played as it is.
    const bool mouseButton = function.startsWith(QLatin1String("0x01"));
    const QString zero = QStringLiteral("0");
    const QStringList header{
        QStringLiteral("0x01"),
        mouseButton ? zero : playType,
        mouseButton ? zero : hexItem(count),
        zero,
        zero,
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
    };
    const QString record = clears ? kClearedKeyRecord : header.join(QLatin1Char(',')) + QLatin1Char(',') + function;
    if (deviceFunctions.writeProperty(deviceKey, property, record, QString::number(nonEmptyItemCount(record))))
        return true;
    logPrintf("Key function download failed: device %.64s, property %d\n", deviceKey.toUtf8().constData(),
              propertyNumber);
    return false;
}

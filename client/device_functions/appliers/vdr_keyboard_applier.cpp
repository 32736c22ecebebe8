#include "device_functions/appliers/vdr_keyboard_applier.h"

#include "device_functions/dispatch/config_reply.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/keys/key_function_encoder.h"
#include "platform/sleep.h"

#include <QStringList>

void device_data_handler::applyVdrKeyboardConfig(QString request)
{
    // A table that does not parse leaves the document empty: the look-ups
    // then find nothing.
    loadKeyTableDocument(QStringLiteral("D2.0"));
    vdr_keyboard_applier(*this, deviceFunctions).run(request);
}

int device_data_handler::findMacroSlot()
{
    // A slot is free when its data reads back as 0. When every slot is in
    // use they are all cleared and probed once more; a device that still
    // reports them in use has no slot to give.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (int slot = kFirstMacroSlot; slot <= kLastMacroSlot; ++slot)
                deviceFunctions.clearProperty(currentDeviceKey, slot, kMacroSlotSize);
        }
        for (int slot = kFirstMacroSlot; slot <= kLastMacroSlot; ++slot) {
            if (deviceFunctions.propertyIsEmpty(currentDeviceKey, slot, kMacroSlotSize))
                return slot;
            rvl::sleepMs(50);
        }
    }
    return -1;
}

namespace {

const char* const kRootPath[] = {"configuration", nullptr};
const char* const kTopKeyPath[] = {"configuration", "key", nullptr};
const char* const kLightPath[] = {"configuration", "light", nullptr};
const char* const kLightModePath[] = {"configuration", "light", "mode", nullptr};

// Keys above this index are no keys of the keyboard.
constexpr int kLastKeyProperty = 150;
// The current-profile key, written as it stands.
constexpr int kProfileProperty = 5;
// Lighting modes from this number on are per-key colour tables, which go to
// the property of that number.
constexpr int kFirstTableMode = 100;
constexpr int kColourTableItems = 440;
// The macro header counts the macro's items in one byte.
constexpr int kMacroItemCountMax = 255;
// The pause the keyboard needs around a key record.
constexpr int kKeyPauseMs = 100;
const QString kMacroFirmware = QStringLiteral("VDR-ZKC-V1.1.0");

QString twoDigitHex(int byte) { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')); }

}  // namespace

// In this order; a reset and a lighting mode below 100 end the run without
// the echo.
const applier_step<vdr_keyboard_applier> vdr_keyboard_applier::steps[] = {
    {kRootPath, nullptr, "reset", &vdr_keyboard_applier::reset},
    {kLightModePath, nullptr, "set", &vdr_keyboard_applier::lightMode},
    {kTopKeyPath, nullptr, "set", &vdr_keyboard_applier::keySet},
    {kTopKeyPath, nullptr, "delete", &vdr_keyboard_applier::keyDelete},
};

vdr_keyboard_applier::vdr_keyboard_applier(device_data_handler& handler, DeviceFunctions& device)
    : handler(handler), request_(device)
{
}

void vdr_keyboard_applier::run(const QString& request)
{
    if (!request_.parse(request))
        return;
    request_.deviceKey = device_data_handler::requestDeviceKey(request_.document);
    if (request_.runSteps(*this, steps) && request_.everythingDone())
        sendSaveXml(request);
}

bool vdr_keyboard_applier::writeVdr(const QString& index, const QString& packet, const QString& length)
{
    return request_.write(&DeviceFunctions::writePropertyForVdr, index, packet, length);
}

step_end vdr_keyboard_applier::reset(pugi::xml_node)
{
    if (!request_.device.resetDevice(request_.deviceKey))
        request_.refuse(QStringLiteral("Device reset failed"));
    return step_end::ends;
}

step_end vdr_keyboard_applier::lightMode(pugi::xml_node mode)
{
    const pugi::xml_node zone = request_.first(kLightPath);
    const QString modeIndex = applier_run::text(mode, "index");
    // The mode number is one byte on the keyboard and, from 100 on, the
    // property its colour table goes to.
    int number = 0;
    if (!applier_run::boundedNumber(modeIndex, 0, 255, &number)) {
        request_.refuse(QStringLiteral("Lighting mode \"%1\" refused, it is no number from 0 to 255").arg(modeIndex.left(32)));
        return step_end::ends;
    }
    writeVdr(applier_run::text(zone, "index"), hexItem(number), applier_run::text(zone, "length"));
    if (number < kFirstTableMode)
        return step_end::ends;
    writeVdr(modeIndex, perKeyColourTable(), QString::number(kColourTableItems));
    return step_end::goesOn;
}

QString vdr_keyboard_applier::perKeyColourTable()
{
    // The children of the first "LightUp" mode, whatever mode was set.
    pugi::xml_node lightUp;
    walkChildPath(request_.document, kLightModePath, [&lightUp](pugi::xml_node mode) {
        if (applier_run::text(mode, "name") != QLatin1String("LightUp"))
            return false;
        lightUp = mode;
        return true;
    });
    QStringList items;
    for (pugi::xml_node child = lightUp.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = applier_run::text(child, "name");
        const QString code = handler.keyCode(name);
        if (code.isEmpty()) {
            // Its colour would land on key code 0: the key is left out.
            request_.refuse(QStringLiteral("Per-key colour of \"%1\" not written, the key table has no such key").arg(name.left(32)));
            continue;
        }
        const QString rgb = applier_run::text(child, "rgb");
        items << code << rgb.mid(0, 2) << rgb.mid(2, 2) << rgb.mid(4, 6);
    }
    // More than 110 keys make more than 440 items, which the write refuses.
    return device_data_handler::padHexList(items, kColourTableItems).join(QLatin1Char(','));
}

step_end vdr_keyboard_applier::keySet(pugi::xml_node key)
{
    // A key without an index is no property of the keyboard.
    if (!key.attribute("index"))
        return step_end::goesOn;
    const QString index = applier_run::text(key, "index");
    const int property = index.toInt();
    if (property == kProfileProperty) {
        const QString value = applier_run::text(key, "value");
        if (request_.profileOf(value) > 0)
            writeVdr(index, value, applier_run::text(key, "length"));
        rvl::sleepMs(kKeyPauseMs);
        return step_end::goesOn;
    }
    if (property > kLastKeyProperty)
        return step_end::goesOn;

    rvl::sleepMs(kKeyPauseMs);
    QString playType = applier_run::text(key, "playtype");
    QString playCount = applier_run::text(key, "playcount");
    const pugi::xml_node function = applier_run::firstChildElement(key);
    const QString type = applier_run::text(function, "type");
    const QString task = applier_run::text(function, "task");
    const QString& deviceKey = request_.deviceKey;
    QString functionText = handler.keyFunctionPacket(deviceKey, type, task);

    QString delayLow = QStringLiteral("0");
    QString delayHigh = QStringLiteral("0");
    if (type == QLatin1String("Macro") && deviceKey.compare(kMacroFirmware, Qt::CaseInsensitive) == 0) {
        // A macro brings its own play settings: "events:type|delay|count".
        const QStringList play =
            task.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        playType = play.value(0);
        playCount = play.value(2);
        int delay = 0;
        if (!play.value(1).isEmpty() && !applier_run::boundedNumber(play.value(1), 0, 0xFFFF, &delay)) {
            request_.refuse(QStringLiteral("Key %1 not written, macro delay \"%2\" is no number from 0 to 65535")
                                .arg(property)
                                .arg(play.value(1).left(32)));
            return step_end::goesOn;
        }
        delayLow = twoDigitHex(delay & 0xFF);
        delayHigh = twoDigitHex(delay >> 8);
        const QStringList items = functionText.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (items.size() > kMacroItemCountMax) {
            // Its count byte would wrap, and the keyboard would play a
            // cut-off macro.
            request_.refuse(QStringLiteral("Key %1 not written, macro of %2 items is too long").arg(property).arg(items.size()));
            return step_end::goesOn;
        }
        const int slot = handler.findMacroSlot();
        if (slot < 0) {
            request_.refuse(QStringLiteral("Key %1 not written, the keyboard has no free macro slot").arg(property));
            return step_end::goesOn;
        }
        functionText = QStringList{QStringLiteral("0x04"), hexItem(slot), hexItem(items.size()), QStringLiteral("0x00")}
                           .join(QLatin1Char(',')) +
                       QLatin1Char(',') + items.join(QLatin1Char(','));
    }

    int count = 0;
    if (!playCount.isEmpty() && !applier_run::boundedNumber(playCount, 0, 0xFF, &count)) {
        request_.refuse(QStringLiteral("Key %1 not written, play count \"%2\" is no number from 0 to 255")
                            .arg(property)
                            .arg(playCount.left(32)));
        return step_end::goesOn;
    }
    const QStringList header{
        QStringLiteral("0x01"),
        // Decimal digits on purpose: the keyboard reads play type 12 as 0x12.
        QString::number(playType.toInt()),
        hexItem(count),
        delayLow,
        delayHigh,
        QStringLiteral("0"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
        QStringLiteral("0x00"),
    };
    const QString record = header.join(QLatin1Char(',')) + QLatin1Char(',') + functionText;
    const int length = nonEmptyItemCount(record);
    rvl::sleepMs(kKeyPauseMs);
    writeVdr(index, record, QString::number(length));
    return step_end::goesOn;
}

step_end vdr_keyboard_applier::keyDelete(pugi::xml_node key)
{
    // The ordinary property write, not the VDR one.
    if (key.attribute("index"))
        request_.write(&DeviceFunctions::writeProperty, applier_run::text(key, "index"),
                       device_data_handler::kClearedKeyRecord, QStringLiteral("15"));
    return step_end::goesOn;
}

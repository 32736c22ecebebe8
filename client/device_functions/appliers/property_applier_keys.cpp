// Key records, macros, key routes and DPI levels of the property applier.
#include "device_functions/appliers/property_applier.h"

#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/hid_session.h"
#include "device_functions/keys/key_function_encoder.h"
#include "device_functions/keys/packet_text.h"
#include "platform/sleep.h"

#include <cstring>

namespace {

// Keys above this index are no keys or buttons of the device.
constexpr int kLastKeyProperty = 150;
// The current-profile key of the templates, written as it stands.
constexpr int kProfileProperty = 5;
// The first macro property of these devices.
constexpr int kMacroProperty = 0xB5;
// The macro header counts the macro's items in one byte.
constexpr int kMacroItemCountMax = 255;
// The pause the devices need after a key record or a DPI level.
constexpr int kKeyPauseMs = 100;
// The property that reports the report rate after a 0x05 written to it.
const QString kReportRateProperty = QStringLiteral("178");

}  // namespace

property_applier::after property_applier::keySet(pugi::xml_node key)
{
    const QString index = text(key, "index");
    const int property = decimalText(index);
    if (property == kProfileProperty) {
        write(index, asIs(text(key, "value")), text(key, "length"));
        rvl::sleepMs(kKeyPauseMs);
        return after::goesOn;
    }
    if (property > kLastKeyProperty)
        return after::goesOn;

    QString playType = text(key, "playtype");
    QString playDelay = text(key, "playdelay");
    QString playCount = text(key, "playcount");
    const pugi::xml_node function = key.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    const QString task = text(function, "task");
    const QString type = text(function, "type");
    QString functionText = handler.keyFunctionPacket(deviceKey, type, task);
    if (functionText.isEmpty())
        functionText = QStringLiteral("0,0,0,0");

    if (type == QLatin1String("Macro")) {
        // A macro brings its own play settings: "events:type|delay|count".
        const QStringList play =
            task.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(1).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        playType = play.value(0);
        playDelay = play.value(1);
        playCount = play.value(2);
        const QStringList items = functionText.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (items.size() > kMacroItemCountMax) {
            // Its count byte would wrap, and the device would play a cut-off
            // macro: better not to write the key at all.
            allWritesDone = false;
            logPrintf("Property write skipped, macro of %d items is too long: device %.64s, property \"%.32s\"\n",
                      items.size(), deviceKey.toUtf8().constData(), index.toUtf8().constData());
            return after::goesOn;
        }
        const QStringList head{QStringLiteral("0x04"), hexItem(kMacroProperty), hexItem(items.size()), QStringLiteral("0")};
        functionText = (head + items).join(QLatin1Char(','));
    }

    // The 11 header items, then the function's, written into one text.
    // Mouse-button functions (beginning 0x01) take neither delay nor routes.
    const bool mouseButton = functionText.startsWith(QLatin1String("0x01"));
    QString record;
    record.reserve(64 + functionText.size());
    const auto item = [&record](const QString& text) {
        record += text;
        record += QLatin1Char(',');
    };
    record += QLatin1String("0x01,");
    // Decimal digits on purpose: the device reads play type 12 as 0x12.
    item(QString::number(decimalText(playType)));
    item(decimalForm(playCount));
    if (mouseButton) {
        record += QLatin1String("0,0,0,0,0x00,0x00,0,0,");
    } else {
        const int delay = decimalText(playDelay);
        item(hexItem(delay & 0xFF));
        item(hexItem((delay >> 8) & 0xFF));
        record += QLatin1String("0,");
        item(decimalForm(text(key, "burttonroute")));
        record += QLatin1String("0x00,0x00,");
        item(decimalForm(text(key, "dynamicroutedown")));
        item(decimalForm(text(key, "dynamicrouteup")));
    }
    record += functionText;
    const int length = nonEmptyItemCount(record);
    rvl::sleepMs(kKeyPauseMs);
    write(index, record, QString::number(length));
    return after::goesOn;
}

property_applier::after property_applier::keyRoutes(pugi::xml_node key)
{
    const QString packet = QStringLiteral("0x02,0x00,0x00,0x00,0x00,%1,0x00,0x00,0x00,%2,%3,0x00,0x00,0x00,0x00")
                               .arg(decimalForm(text(key, "burttonroute")), decimalForm(text(key, "dynamicroutedown")),
                                    decimalForm(text(key, "dynamicrouteup")));
    write(text(key, "index"), packet, QStringLiteral("15"));
    return after::goesOn;
}

property_applier::after property_applier::keyOverride(pugi::xml_node key)
{
    write(text(key, "index"), QStringLiteral("0x02,0x01,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00"),
          QStringLiteral("15"));
    return after::goesOn;
}

property_applier::after property_applier::keyDelete(pugi::xml_node key)
{
    write(text(key, "index"), QStringLiteral("0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00"),
          QStringLiteral("15"));
    return after::goesOn;
}

property_applier::after property_applier::dpiSet(pugi::xml_node dpi)
{
    const QString current = text(dpi, "current");
    // The level key is found by comparing names: the page's level text never
    // becomes part of a query.
    static const char* const levelsPath[] = {"configuration", "dpi", "key", nullptr};
    const char* levelNumber = dpi.attribute("current").value();
    pugi::xml_node level;
    walkChildPath(document, levelsPath, [&](pugi::xml_node candidate) {
        const char* name = candidate.attribute("name").value();
        if (std::strncmp(name, "Dpi", 3) != 0 || std::strcmp(name + 3, levelNumber) != 0)
            return false;
        level = candidate;
        return true;
    });
    const QString pair = handler.keyFunctionPacket(
        deviceKey, QStringLiteral("Dpi"),
        text(level, "sync") + QLatin1Char('|') + text(level, "x") + QLatin1Char('|') + text(level, "y"));
    write(text(dpi, "index"), asIs(current), QStringLiteral("1"));
    rvl::sleepMs(kKeyPauseMs);
    write(text(level, "index"), pair, QStringLiteral("8"));
    return after::goesOn;
}

bool property_applier::readReportByte(int& value)
{
    unsigned char report[64] = {};
    hidSession* session = device.hid();
    if (!session || session->read(report, sizeof report, 100) < 2)
        return false;
    value = report[1];
    return true;
}

property_applier::after property_applier::dpiReadBack(pugi::xml_node dpi)
{
    // 0x05 asks the device to report the value of the property it went to.
    write(text(dpi, "index"), QStringLiteral("5"), QStringLiteral("1"));
    rvl::sleepMs(kKeyPauseMs);
    int level = 0;
    const bool levelArrived = readReportByte(level);
    rvl::sleepMs(kKeyPauseMs);
    write(kReportRateProperty, QStringLiteral("5"), QStringLiteral("1"));
    int rateCode = 0;
    const bool rateArrived = readReportByte(rateCode);

    // Without a report the page keeps what it sent rather than level 0 and
    // 125 reports a second that the device never said.
    if (levelArrived)
        fill(dpi, "current", level);
    if (rateArrived) {
        static const int rates[] = {125, 250, 500, 1000};
        static const pugi::xpath_query rateQuery("/configuration/parameters/key[@name='Reportrate']");
        fill(first(rateQuery), "value", rateCode < 4 ? rates[rateCode] : rateCode);
    }
    reply({QStringLiteral("set"), QStringLiteral("get")});
    return after::ends;
}

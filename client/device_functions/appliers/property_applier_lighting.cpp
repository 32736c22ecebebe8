// Lighting zones and device parameters of the property applier.
#include "device_functions/appliers/property_applier.h"

#include "device_functions/dispatch/device_data_handler.h"

#include <optional>

namespace {

// The packet of the one light key a "Default" mode writes, by the key's name;
// nothing for a name the zone does not know. Only the main zone has a
// direction.
std::optional<QString> defaultModePacket(const QString& name, const QString& value, bool zoneHasDirection)
{
    if (name == QLatin1String("LightRGB"))
        return property_applier::colourForm(value);
    if (name == QLatin1String("LightSpeed") || name == QLatin1String("LightBrightness"))
        return property_applier::asIs(value);
    if (name == QLatin1String("LightMode") || (zoneHasDirection && name == QLatin1String("LightDirection")))
        return property_applier::decimalForm(value);
    return std::nullopt;
}

// Only these firmwares take the mode number through the zone's property.
bool takesModeNumber(const QString& deviceKey)
{
    return deviceKey == QLatin1String("QWT-GMC-V1.1.0") || deviceKey == QLatin1String("QWT-GKC-V1.1.0") ||
           deviceKey == QLatin1String("QWT-GKC-V1.1.1");
}

}  // namespace

property_applier::after property_applier::light(pugi::xml_node mode)
{
    static const char* const zonePath[] = {"configuration", "light", nullptr};
    static const char* const keyPath[] = {"configuration", "light", "mode", "key", nullptr};
    const pugi::xml_node zone = firstOnPath(zonePath);
    const QString modeIndex = text(mode, "index");
    if (!modeIndex.isEmpty() && takesModeNumber(deviceKey))
        write(text(zone, "index"), decimalForm(modeIndex), text(zone, "length"));

    const QString name = text(mode, "name");
    if (name == QLatin1String("Default")) {
        // The first marked key of any mode: the page marks one key at a time.
        const pugi::xml_node key = firstOnPath(keyPath, "set");
        if (const auto packet = defaultModePacket(text(key, "name"), text(key, "value"), true))
            write(text(key, "index"), *packet, text(key, "length"));
    } else if (name == QLatin1String("LightUp")) {
        perKeyLightTable(mode);
    }
    return after::goesOn;
}

void property_applier::perKeyLightTable(pugi::xml_node mode)
{
    QStringList items;
    for (pugi::xml_node child = mode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString rgb = text(child, "rgb").left(6);
        items << handler.keyCode(QString::fromUtf8(child.attribute("name").value())) << rgb.mid(0, 2)
              << rgb.mid(2, 2) << rgb.mid(4);
    }
    items = device_data_handler::padHexList(items, 440);
    // The per-key table has a property of its own whatever the document says,
    // and the byte 0xDC to property 6 makes the device show it.
    write(QStringLiteral("201"), items.join(QLatin1Char(',')), text(mode, "length"));
    write(QStringLiteral("6"), QStringLiteral("dc"), QStringLiteral("1"));
}

property_applier::after property_applier::lightLeft(pugi::xml_node mode)
{
    static const char* const zonePath[] = {"configuration", "lightLeft", nullptr};
    static const char* const keyPath[] = {"configuration", "lightLeft", "mode", "key", nullptr};
    const pugi::xml_node zone = firstOnPath(zonePath);
    write(text(zone, "index"), decimalForm(text(mode, "index")), text(zone, "length"));
    if (text(mode, "name") == QLatin1String("Default")) {
        const pugi::xml_node key = firstOnPath(keyPath, "set");
        if (const auto packet = defaultModePacket(text(key, "name"), text(key, "value"), false))
            write(text(key, "index"), *packet, text(key, "length"));
    }
    return after::goesOn;
}

property_applier::after property_applier::parameters(pugi::xml_node key)
{
    const QString name = text(key, "name");
    const QString index = text(key, "index");
    const QString value = text(key, "value");
    if (name == QLatin1String("sleep")) {
        write(index, byteOfDecimal(value), QStringLiteral("1"));
    } else if (name == QLatin1String("sleepscreen") || name == QLatin1String("ratesscreen")) {
        // The three sleep times and the screen's sync flag go out together,
        // read from their own elements whatever their action.
        static const pugi::xpath_query sleepQuery("/configuration/parameters/key[@name='sleep']");
        static const pugi::xpath_query screenQuery("/configuration/parameters/key[@name='sleepscreen']");
        static const pugi::xpath_query ratesQuery("/configuration/parameters/key[@name='ratesscreen']");
        const pugi::xml_node screen = first(screenQuery);
        const QStringList items{byteOfDecimal(text(first(sleepQuery), "value")), byteOfDecimal(text(screen, "value")),
                                byteOfDecimal(text(first(ratesQuery), "value")), byteOfDecimal(text(screen, "sync"))};
        write(index, items.join(QLatin1Char(',')), QStringLiteral("4"));
    } else if (name == QLatin1String("SensorAltitude")) {
        write(index, asIs(value), QStringLiteral("1"));
    } else if (name == QLatin1String("Reportrate")) {
        static const int rates[] = {125, 250, 500, 1000, 2000};
        const int rate = value.toInt();
        int code = 5;  // 4000, and every rate the device does not have
        for (int i = 0; i < 5; ++i) {
            if (rates[i] == rate)
                code = i;
        }
        write(index, QString::number(code), QStringLiteral("1"));
    }
    return after::goesOn;
}

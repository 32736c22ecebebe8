#include "device_functions/appliers/applier_run.h"

#include "common/log_ring.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_scan.h"

#include <QByteArray>

#include <cstring>

bool elementHasAttribute(pugi::xml_node element, const char* name, const char* value)
{
    // Most elements have no such attribute at all, which the library's own
    // search tells fastest; a second one of the name is looked for after the
    // first.
    for (pugi::xml_attribute attribute = element.attribute(name); attribute; attribute = attribute.next_attribute()) {
        if (std::strcmp(attribute.name(), name) == 0 && std::strcmp(attribute.value(), value) == 0)
            return true;
    }
    return false;
}

bool elementHasAction(pugi::xml_node element, const char* action)
{
    return elementHasAttribute(element, "action", action);
}

bool applier_run::parse(const QString& request)
{
    const QByteArray text = request.toUtf8();
    return bool(document.load_buffer(text.constData(), static_cast<size_t>(text.size()), pugi::parse_default,
                                     pugi::encoding_utf8));
}

pugi::xml_node applier_run::first(ChildPath path, const char* name, const char* action) const
{
    pugi::xml_node found;
    walkChildPath(document, path, [&](pugi::xml_node element) {
        if (name && std::strcmp(element.attribute("name").value(), name) != 0)
            return false;
        if (action && !elementHasAction(element, action))
            return false;
        found = element;
        return true;
    });
    return found;
}

QString applier_run::text(pugi::xml_node node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

pugi::xml_node applier_run::firstChildElement(pugi::xml_node node)
{
    return node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
}

bool applier_run::boundedNumber(const QString& text, int low, int high, int* value)
{
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    if (!isNumber || number < low || number > high)
        return false;
    *value = number;
    return true;
}

bool applier_run::write(Writer writer, const QString& index, const QString& packet, const QString& length)
{
    int property = 0;
    if (!boundedNumber(index, 0, 255, &property)) {
        refuse(QStringLiteral("Property write skipped, property \"%1\" is no property number").arg(index.left(32)));
        return false;
    }
    if ((device.*writer)(deviceKey, index, packet, length))
        return true;
    allDone = false;
    logPrintf("Property write failed: device %.64s, property %d, length \"%.32s\"\n", deviceKey.toUtf8().constData(),
              property, length.toUtf8().constData());
    return false;
}

void applier_run::refuse(const QString& what)
{
    allDone = false;
    logPrintf("%.300s: device %.64s\n", what.toUtf8().constData(), deviceKey.toUtf8().constData());
}

int applier_run::profileOf(const QString& text)
{
    int profile = 0;
    const int count = deviceProfileCount(deviceKey);
    if (boundedNumber(text, 1, count, &profile))
        return profile;
    refuse(QStringLiteral("Profile \"%1\" refused, the device has profiles 1 to %2").arg(text.left(32)).arg(count));
    return 0;
}

int deviceProfileCount(const QString& deviceKey)
{
    bool isNumber = false;
    const int count = lookupDevice(deviceKey).value(QLatin1String("ProfileCount")).toString().toInt(&isNumber);
    return isNumber && count > 0 ? count : kFamilyProfileCount;
}

#include "device_functions/appliers/property_applier.h"

#include "common/log_ring.h"
#include "device_functions/dispatch/config_reply.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/keys/packet_text.h"

#include <QByteArray>

#include <vector>

void device_data_handler::applyPropertyConfig(QString request)
{
    // A table that does not parse leaves the document empty: the look-ups
    // then find nothing, and the run goes on without key codes.
    loadKeyTableDocument(QStringLiteral("D2.0"));
    property_applier(*this, deviceFunctions).run(request);
}

// The order matters: a branch that ends the run hides every later row, and
// the first key marked "set" goes through the key set whatever its name.
// Each row stands for the path "<scope>[@name='<name>' and @action='<action>']";
// every row names an action (the scopes leave out elements without one).
const property_applier::Step property_applier::steps[] = {
    {root, nullptr, "reset", &property_applier::reset},
    {topKey, "Route", "set", &property_applier::route},
    {topKey, "FullSpeed", "set", &property_applier::fullSpeed},
    {lightMode, nullptr, "set", &property_applier::light},
    {lightLeftMode, nullptr, "set", &property_applier::lightLeft},
    {topKey, "GlobalPerformance", "set", &property_applier::performance},
    {topKey, "GlobalKnob", "set", &property_applier::knob},
    {topKey, "GlobalScreen", "set", &property_applier::screenUpload},
    {topKey, "GlobalScreen", "del", &property_applier::screenDelete},
    {topKey, "Electricity", "set", &property_applier::electricity},
    {topKey, "ResetFlg", "get", &property_applier::resetFlag},
    {lightMode, nullptr, "get", &property_applier::lightReadBack},
    {topKey, "Hibernate", "set", &property_applier::hibernate},
    {topKey, nullptr, "set", &property_applier::keySet},
    {topKey, nullptr, "conf", &property_applier::keyRoutes},
    {topKey, nullptr, "over", &property_applier::keyOverride},
    {parameterKey, nullptr, "set", &property_applier::parameters},
    {dpiElement, nullptr, "get", &property_applier::dpiReadBack},
    {dpiElement, nullptr, "set", &property_applier::dpiSet},
    {topKey, "MoveLightSwitch", "set", &property_applier::moveLightSwitch},
    {topKey, nullptr, "delete", &property_applier::keyDelete},
};

namespace {

// An element of a scope with the two attributes the steps compare.
struct Candidate {
    int scope;
    pugi::xml_node node;
    const char* name;
    const char* action;
};

// Equal texts. Inline on purpose: the run compares hundreds of short names,
// and a call into the C library for each costs more than the comparison.
bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The elements of a scope that carry an action; every step asks for one, so
// an element without one is left out. Most keys of a template have none:
// the library's own search for the attribute is the cheapest test.
void addCandidate(std::vector<Candidate>& found, int scope, pugi::xml_node element)
{
    if (element.type() != pugi::node_element)
        return;
    const char* action = element.attribute("action").value();
    if (*action)
        found.push_back({scope, element, element.attribute("name").value(), action});
}

// The elements of one child path below parent: the scopes' second steps.
void addChildren(std::vector<Candidate>& found, int scope, pugi::xml_node parent, const char* name)
{
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name))
        addCandidate(found, scope, child);
}

}  // namespace

property_applier::property_applier(device_data_handler& handler, DeviceFunctions& device)
    : handler(handler), device(device)
{
}

void property_applier::run(const QString& request)
{
    const QByteArray text = request.toUtf8();
    if (!document.load_buffer(text.constData(), static_cast<size_t>(text.size()), pugi::parse_default,
                              pugi::encoding_utf8))
        return;
    deviceKey = device_data_handler::requestDeviceKey(document);

    // The scopes are gathered in one pass over the document, with their
    // names and actions at hand: a template has dozens of keys, and testing
    // every row's path against each of them again costs more than the rest
    // of the run. The paths are fixed chains of child elements from the
    // document; nothing from a request enters them. Each scope keeps
    // document order, as its path would.
    std::vector<Candidate> candidates;
    candidates.reserve(16);
    for (pugi::xml_node configuration = document.child("configuration"); configuration;
         configuration = configuration.next_sibling("configuration")) {
        if (configuration.type() != pugi::node_element)
            continue;
        addCandidate(candidates, root, configuration);
        for (pugi::xml_node child = configuration.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const char* name = child.name();
            if (sameText(name, "key"))
                addCandidate(candidates, topKey, child);
            else if (sameText(name, "light"))
                addChildren(candidates, lightMode, child, "mode");
            else if (sameText(name, "lightLeft"))
                addChildren(candidates, lightLeftMode, child, "mode");
            else if (sameText(name, "parameters"))
                addChildren(candidates, parameterKey, child, "key");
            else if (sameText(name, "dpi"))
                addCandidate(candidates, dpiElement, child);
        }
    }

    for (const Step& step : steps) {
        for (const Candidate& candidate : candidates) {
            if (candidate.scope == step.where && (!step.name || sameText(candidate.name, step.name)) &&
                sameText(candidate.action, step.action)) {
                // A key without any index is no device property (the
                // templates' "Power"): the generic key steps pick it as the
                // path does and have nothing to write for it.
                if (step.where == topKey && !step.name && !candidate.node.attribute("index"))
                    break;
                if ((this->*step.branch)(candidate.node) == after::ends)
                    return;
                break;
            }
        }
    }
    // The echo tells the page that its settings are on the device, so a run
    // in which a write failed keeps quiet (the failure is in the log).
    if (allWritesDone)
        sendSaveXml(request);
}

QString property_applier::decimalForm(const QString& text) { return QString::number(decimalText(text), 16); }

QString property_applier::colourForm(const QString& text)
{
    QString items;
    items.reserve(8);
    items += text.midRef(0, 2);
    items += QLatin1Char(',');
    items += text.midRef(2, 2);
    items += QLatin1Char(',');
    items += text.midRef(4, 2);
    return items;
}

QString property_applier::byteOfDecimal(const QString& text) { return QString::number(text.toInt() % 256, 16); }

QString property_applier::text(pugi::xml_node node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

void property_applier::fill(pugi::xml_node node, const char* name, int value)
{
    if (pugi::xml_attribute attribute = node.attribute(name))
        attribute.set_value(value);
}

pugi::xml_node property_applier::first(const pugi::xpath_query& query) const
{
    return query.evaluate_node(document).node();
}

pugi::xml_node property_applier::firstOnPath(ChildPath path, const char* action) const
{
    pugi::xml_node found;
    walkChildPath(document, path, [&](pugi::xml_node element) {
        if (action && !elementHasAction(element, action))
            return false;
        found = element;
        return true;
    });
    return found;
}

bool property_applier::write(const QString& index, const QString& packet, const QString& length)
{
    // An index that is no number would reach property 0, which every device
    // treats as something else entirely.
    bool indexIsNumber = false;
    decimalText(index, &indexIsNumber);
    if (indexIsNumber && device.writeProperty(deviceKey, index, packet, length))
        return true;
    allWritesDone = false;
    logPrintf("Property write %s: device %.64s, property \"%.32s\", length \"%.32s\"\n",
              indexIsNumber ? "failed" : "skipped, property is no number", deviceKey.toUtf8().constData(),
              index.toUtf8().constData(), length.toUtf8().constData());
    return false;
}

QString property_applier::read(int index, int length, bool* answered)
{
    bool done = false;
    const QString text = device.readProperty(deviceKey, index, length, &done);
    if (!done)
        logPrintf("Property read failed: device %.64s, property %d, length %d\n", deviceKey.toUtf8().constData(), index,
                  length);
    if (answered)
        *answered = done;
    return text;
}

void property_applier::reply(const QStringList& actionWords) { sendSaveXml(readBackReply(document, actionWords)); }

property_applier::after property_applier::reset(pugi::xml_node)
{
    if (!device.resetDevice(deviceKey))
        logPrintf("Device reset failed: device %.64s\n", deviceKey.toUtf8().constData());
    return after::ends;
}

property_applier::after property_applier::route(pugi::xml_node key)
{
    write(text(key, "index"), decimalForm(text(key, "value")), QStringLiteral("1"));
    return after::ends;
}

property_applier::after property_applier::fullSpeed(pugi::xml_node key)
{
    write(text(key, "index"), asIs(text(key, "value")), QStringLiteral("1"));
    return after::ends;
}

property_applier::after property_applier::hibernate(pugi::xml_node key)
{
    write(text(key, "index"), asIs(text(key, "value")), text(key, "length"));
    return after::ends;
}

property_applier::after property_applier::moveLightSwitch(pugi::xml_node key)
{
    write(text(key, "index"), asIs(text(key, "value")), QStringLiteral("1"));
    return after::goesOn;
}

#include "device_functions/appliers/pzo_applier.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"

void device_data_handler::applyPzoConfig(QString request)
{
    loadKeyTableDocument(QStringLiteral("D2.0"));
    pzo_applier(*this, deviceFunctions).run(request);
}

namespace {

const char* const kRootPath[] = {"configuration", nullptr};
const char* const kTopKeyPath[] = {"configuration", "key", nullptr};

// Keys above this index are no buttons of the mouse.
constexpr int kLastButtonProperty = 150;
// The current-profile key: nothing to write for these mice.
constexpr int kProfileProperty = 5;
// Each profile keeps its buttons this many properties after the one before.
constexpr int kPropertiesPerProfile = 6;

}  // namespace

// In this order; each step that finds its element ends the run.
const applier_step<pzo_applier> pzo_applier::steps[] = {
    {kRootPath, nullptr, "reset", &pzo_applier::reset},
    {kTopKeyPath, nullptr, "delete", &pzo_applier::clear},
    {kTopKeyPath, nullptr, "set", &pzo_applier::assign},
};

pzo_applier::pzo_applier(device_data_handler& handler, DeviceFunctions& device) : handler(handler), request_(device) {}

void pzo_applier::run(const QString& request)
{
    if (!request_.parse(request))
        return;
    request_.deviceKey = device_data_handler::requestDeviceKey(request_.document);
    request_.runSteps(*this, steps);
}

step_end pzo_applier::reset(pugi::xml_node)
{
    if (!request_.device.resetDevice(request_.deviceKey))
        request_.refuse(QStringLiteral("Device reset failed"));
    return step_end::ends;
}

step_end pzo_applier::clear(pugi::xml_node key)
{
    if (key.attribute("index"))
        request_.write(&DeviceFunctions::writeProperty, applier_run::text(key, "index"),
                       device_data_handler::kClearedKeyRecord, QStringLiteral("15"));
    return step_end::ends;
}

step_end pzo_applier::assign(pugi::xml_node key)
{
    if (!key.attribute("index"))
        return step_end::ends;
    const int index = applier_run::text(key, "index").toInt();
    if (index == kProfileProperty || index > kLastButtonProperty)
        return step_end::ends;
    const QString profile = applier_run::text(request_.first(kTopKeyPath, "CurProfile"), "value");
    const pugi::xml_node function = applier_run::firstChildElement(key);
    // The button's property in that profile; downloadKeyFunction refuses a
    // profile the mouse does not have.
    const QString property = QString::number(index + (qint64(profile.toInt()) - 1) * kPropertiesPerProfile);
    handler.downloadKeyFunction(request_.deviceKey, property, profile, applier_run::text(function, "task"),
                                applier_run::text(function, "type"), applier_run::text(key, "playcount"),
                                QStringLiteral("10"), applier_run::text(key, "playtype"), QStringLiteral("0"));
    return step_end::ends;
}

// The 2.4 GHz wireless mouse's applier: light colour or mode, one key of the
// key matrix and the DPI levels, through the mouse library's binding.
#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/keys/key_code_table.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "device_functions/dispatch/request_reading.h"

#include <QFile>

#include <vector>

namespace {

// The mouse's template: its buttons' functions are the mouse's factory ones.
const char* const kMouseTemplate = ":/drive/BX636PN";

// The factory key matrix: the entry of each button of the template (by its
// nc), encoded as a key assignment of the same function is; keys the
// template does not name are 0.
std::vector<int32_t> factoryKeyMatrix(device_data_handler& handler, const QString& deviceKey)
{
    std::vector<int32_t> entries(ms_handler::kKeyEntries, 0);
    initDriveResources();
    QFile file(QString::fromLatin1(kMouseTemplate));
    pugi::xml_document document;
    if (!file.open(QIODevice::ReadOnly) || !loadRequest(QString::fromUtf8(file.readAll()), document)) {
        logPrintf("Wireless mouse: no template %s, its keys start without functions\n", kMouseTemplate);
        return entries;
    }
    for (pugi::xml_node key : document.child("configuration").children("key")) {
        const pugi::xml_node function = firstChildElement(key);
        bool isNumber = false;
        const int nc = textAttribute(key, "nc").toInt(&isNumber, 10);
        if (!function || !isNumber || nc < 0 || nc >= ms_handler::kKeyEntries)
            continue;
        const QString type = textAttribute(function, "type");
        entries[size_t(nc)] = ms_handler::keyMatrixEntry(
            type, handler.keyFunctionPacket(deviceKey, type, textAttribute(function, "task")));
    }
    return entries;
}

}  // namespace

void device_data_handler::applyWirelessMouseConfig(QString text)
{
    loadKeyTableDocument(QStringLiteral("D3.0"));
    pugi::xml_document document;
    if (!loadRequest(text, document))
        return;
    DeviceFunctions* functions = mainDeviceFunctions();
    ms_handler* mouse = functions ? functions->mouse() : nullptr;
    if (!mouse) {
        logPrintf("Wireless mouse: no library binding, nothing sent\n");
        return;
    }
    const QString deviceKey = requestDeviceKey(document).toLower();

    const RequestElements request(document);

    if (request.lightSet) {
        const pugi::xml_node mode = request.lightMode;
        const int lightMode = decimalAttribute(mode.find_child_by_attribute("key", "name", "LightMode"), "value");
        uint8_t pairs[3];
        colourPairs(textAttribute(mode.find_child_by_attribute("key", "name", "LightRGB"), "value"), pairs);
        if (lightMode == 2)
            mouse->applyLightColor(2, pairs[0], pairs[1], pairs[2]);
        else
            mouse->applyLightMode(lightMode, 4);
    }

    if (request.keySet || request.keyDelete)
        mouse->startKeyMatrix(factoryKeyMatrix(*this, deviceKey));

    if (const pugi::xml_node key = request.keySet) {
        const pugi::xml_node function = firstChildElement(key);
        const QString type = textAttribute(function, "type");
        const QString value = keyFunctionPacket(deviceKey, type, textAttribute(function, "task"));
        mouse->applyKeyMatrix(type, decimalAttribute(key, "nc"), value);
    }

    // A key that loses its assignment takes its factory function again.
    if (const pugi::xml_node key = request.keyDelete)
        mouse->restoreFactoryKey(decimalAttribute(key, "nc"));

    static const pugi::xpath_query dpiSetPath("/configuration/dpi/key[@action='set']");
    static const pugi::xpath_query dpiPath("/configuration/dpi");
    if (firstNode(document, dpiSetPath))
        mouse->applyDpiConfig(firstNode(document, dpiPath));
}

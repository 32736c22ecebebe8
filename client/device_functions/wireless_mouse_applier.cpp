// The 2.4 GHz wireless mouse's applier: light colour or mode, one key of the
// key matrix and the DPI levels, through the mouse library's binding.
#include "common/log_ring.h"
#include "device_functions/device_data_handler.h"
#include "device_functions/main_window_link.h"
#include "device_functions/ms_handler.h"
#include "device_functions/request_reading.h"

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

    if (const pugi::xml_node key = request.keySet) {
        const pugi::xml_node function = firstChildElement(key);
        const QString type = textAttribute(function, "type");
        const QString value = keyFunctionPacket(deviceKey, type, textAttribute(function, "task"));
        mouse->applyKeyMatrix(type, decimalAttribute(key, "nc"), value);
    }

    if (const pugi::xml_node key = request.keyDelete) {
        const QString value = keyFunctionPacket(deviceKey, QStringLiteral("Keyboard"), textAttribute(key, "value"));
        mouse->applyKeyMatrix(QStringLiteral("MOUSE"), decimalAttribute(key, "nc"), value);
    }

    static const pugi::xpath_query dpiSetPath("/configuration/dpi/key[@action='set']");
    static const pugi::xpath_query dpiPath("/configuration/dpi");
    if (firstNode(document, dpiSetPath))
        mouse->applyDpiConfig(firstNode(document, dpiPath));
}

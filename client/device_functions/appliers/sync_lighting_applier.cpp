// Lighting for several devices at once: the devices of the request's list
// that the program drives through its own libraries (the wireless mouse, the
// RGB keyboard) take one colour or one effect; the laptop entry is known and
// gets nothing, the rest are passed over.
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "device_functions/dispatch/request_reading.h"

void device_data_handler::applySyncLighting(QString request)
{
    pugi::xml_document document;
    if (!loadRequest(request, document))
        return;
    static const pugi::xpath_query devicesPath("/configuration/devices");
    DeviceFunctions* functions = mainDeviceFunctions();
    ms_handler* mouse = functions ? functions->mouse() : nullptr;
    kb_handler* keyboard = functions ? functions->keyboard() : nullptr;

    for (pugi::xml_node device = firstChildElement(firstNode(document, devicesPath)); device;
         device = device.next_sibling()) {
        if (device.type() != pugi::node_element)
            continue;
        // Compared exactly: a version in other letters is no device of these.
        const QString version = textAttribute(device, "version");
        const int sync = decimalAttribute(device, "sync");
        uint8_t p[3];
        colourPairs(textAttribute(device, "rgb"), p);
        const bool isMouse = version == QLatin1String("258A002E") && mouse;
        const bool isKeyboard = version == QLatin1String("05AC024F") && keyboard;
        if (sync == 1) {
            if (isMouse)
                mouse->applyLightColor(2, p[0], p[2], p[1]);
            else if (isKeyboard)
                keyboard->setLed(1, 5, 5, 0, p[0], p[2], p[1]);
        } else if (sync > 1) {
            if (isMouse)
                mouse->applyLightMode(sync == 2 ? 3 : sync, 4);
            else if (isKeyboard)
                keyboard->setLed(sync == 4 ? 17 : sync, 5, 5, 1, p[0], p[1], p[2]);
            // "OMBREL", the laptop: its lighting component is not loaded.
        }
    }
}

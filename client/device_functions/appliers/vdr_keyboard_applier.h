#pragma once
// One run of the applier of the keyboards with firmware id "VDR-ZKC-V1.1.0".
// They speak the property protocol, but take most writes through the
// library's VDR property write, and a key that carries a macro names a free
// macro slot of the device (181 to 200) in its macro header. The steps: a
// reset, the lighting mode (with the per-key colour table from mode 100 on),
// one key assignment, one key deletion, then the echo of the request.
//
// A run lives for one request, inside the handler's apply lock, and borrows
// the handler's device functions and key-code table.
#include "device_functions/appliers/applier_run.h"

#include <QString>

class DeviceFunctions;
class device_data_handler;

class vdr_keyboard_applier {
public:
    vdr_keyboard_applier(device_data_handler& handler, DeviceFunctions& device);

    // Applies one request text exactly as the page sent it.
    void run(const QString& request);

private:
    static const applier_step<vdr_keyboard_applier> steps[];

    step_end reset(pugi::xml_node configuration);
    step_end lightMode(pugi::xml_node mode);
    step_end keySet(pugi::xml_node key);
    step_end keyDelete(pugi::xml_node key);
    // The 440 items of the per-key colour table, four a key.
    QString perKeyColourTable();
    bool writeVdr(const QString& index, const QString& packet, const QString& length);

    device_data_handler& handler;
    applier_run request_;
};

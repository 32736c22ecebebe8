#pragma once
// One run of the applier of the mice with firmware id "PZO-ZMC-V1.1.0" or
// "PZO-ZMC-V1.2.0". They keep one key record per button and profile in their
// properties; the run resets the mouse, clears one button or assigns one
// (through device_data_handler::downloadKeyFunction), and answers nothing.
//
// A run lives for one request, inside the handler's apply lock, and borrows
// the handler's device functions and key-code table.
#include "device_functions/appliers/applier_run.h"

#include <QString>

class DeviceFunctions;
class device_data_handler;

class pzo_applier {
public:
    pzo_applier(device_data_handler& handler, DeviceFunctions& device);

    // Applies one request text exactly as the page sent it.
    void run(const QString& request);

private:
    static const applier_step<pzo_applier> steps[];

    step_end reset(pugi::xml_node configuration);
    step_end clear(pugi::xml_node key);
    step_end assign(pugi::xml_node key);

    device_data_handler& handler;
    applier_run request_;
};

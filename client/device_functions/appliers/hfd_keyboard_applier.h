#pragma once
// One run of the applier of the keyboard with USB id 0C45:8075. The keyboard
// takes whole memory images in block transfers: the per-key light table, the
// light-mode table and the key matrix (each key's function made by
// device_data_handler::encodeHfdKeyEntry). A per-key light request writes its
// table and ends without an answer; any other run answers with the request,
// its set, reset and delete actions removed, when everything went through.
//
// A run lives for one request, inside the handler's apply lock, and borrows
// the handler's device functions and key-code table.
#include "device_functions/appliers/applier_run.h"

#include <QByteArray>
#include <QString>

class DeviceFunctions;
class device_data_handler;

class hfd_keyboard_applier {
public:
    // Image sizes: 144 keys of 4 bytes, 20 numbered records of 16 bytes and a
    // mode record of 64, 160 keys of 4 bytes.
    static constexpr int kLightTableKeys = 144;
    static constexpr int kLightModeRecords = 20;
    static constexpr int kMatrixKeys = 160;

    hfd_keyboard_applier(device_data_handler& handler, DeviceFunctions& device);

    // Applies one request text exactly as the page sent it.
    void run(const QString& request);

private:
    // The per-key colours of the set mode's children.
    QByteArray perKeyLightTable(pugi::xml_node mode);
    // The lighting effect of a mode; empty when a value has no byte form.
    QByteArray lightModeTable(pugi::xml_node mode);
    // The function of every key of the document that has a key number.
    QByteArray keyMatrix();
    // The profile's start byte, or "" (logged) when the request names none
    // the device has.
    QString profileItem();

    device_data_handler& handler;
    applier_run request_;
};

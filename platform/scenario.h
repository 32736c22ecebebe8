#pragma once
// The scenario file: the simulated devices every stand-in device layer serves,
// named by RAVELIN_DEVICES. A JSON object with an array "devices"; each device
// an object with at least
//   "path"       its interface path in the Windows form ("\\?\hid#vid_...")
//   "firmware"   the 17-character firmware id text
//   "bluetooth", "serial"   texts; "battery", "status"   integers 0..255
//   "properties" an object from property index (decimal, 0..255) to the
//                bytes reads answer before anything is written (hex text)
// Only "path" is required; a layer may read further members of its own from
// ScenarioDevice::json.
//
// An array "hid" beside "devices" (either may be left out) lists the devices of
// the simulated HID backend (platform/hid/hid_simulator.h); each an object with
//   "model"      "wireless-mouse" or "rgb-keyboard": the model's interfaces,
//                report descriptors and answers; without it the device has
//                the "interfaces" given and answers a feature read with the
//                last report written under that id
//   "vendor", "product"  4 hex digits (the model's when left out)
//   "instance"   the instance part of its paths, "7&<8 hex digits>&0" by
//                default (from the device's place in the list)
//   "interfaces" array of {"number": USB interface (left out: a device of one
//                interface), "descriptor": the report descriptor (hex)}
//   "memory"     object from a memory area (hex) to its first bytes (hex)
//   "answers"    object from a command byte (hex) to the 5 answer bytes (hex)
// The areas and commands of the models are described in hid_simulator.h.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <vector>

namespace rvl {

constexpr const char* kScenarioVariableName = "RAVELIN_DEVICES";

struct ScenarioDevice {
    QString path;
    QString firmware;
    QString bluetooth;
    QString serial;
    int battery = 0;
    int status = 0;
    QMap<int, QByteArray> properties;
    QJsonObject json;  // the whole description
};

struct ScenarioHidInterface {
    int number = -1;
    QByteArray descriptor;
};

struct ScenarioHidDevice {
    QString model;
    int vendorId = -1;  // -1: the model's
    int productId = -1;
    QString instance;
    std::vector<ScenarioHidInterface> interfaces;
    QMap<int, QByteArray> memory;
    QMap<int, QByteArray> answers;
    QJsonObject json;
};

// Parses a scenario text. On failure returns no devices and sets *error.
std::vector<ScenarioDevice> parseScenario(const QByteArray& text, QString* error);
// The "hid" devices of a scenario text, likewise.
std::vector<ScenarioHidDevice> parseScenarioHid(const QByteArray& text, QString* error);

// The devices of the named file. A file that is missing, unreadable or
// malformed gives no devices and one message on stderr saying why.
std::vector<ScenarioDevice> loadScenarioFile(const QString& fileName);

// The devices of the file named by RAVELIN_DEVICES; none (silently) when the
// variable is unset or empty.
std::vector<ScenarioDevice> loadScenario();
// The "hid" devices of that file, with the same messages.
std::vector<ScenarioHidDevice> loadScenarioHid();

}  // namespace rvl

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

// Parses a scenario text. On failure returns no devices and sets *error.
std::vector<ScenarioDevice> parseScenario(const QByteArray& text, QString* error);

// The devices of the named file. A file that is missing, unreadable or
// malformed gives no devices and one message on stderr saying why.
std::vector<ScenarioDevice> loadScenarioFile(const QString& fileName);

// The devices of the file named by RAVELIN_DEVICES; none (silently) when the
// variable is unset or empty.
std::vector<ScenarioDevice> loadScenario();

}  // namespace rvl

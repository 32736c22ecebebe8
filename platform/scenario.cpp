#include "platform/scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>
#include <cstdlib>

namespace rvl {

namespace {

bool readText(const QJsonObject& device, const char* name, QString* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" is not a text").arg(QLatin1String(name));
        return false;
    }
    *out = value.toString();
    return true;
}

bool readByte(const QJsonObject& device, const char* name, int* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 255 || number != int(number)) {
        *error = QStringLiteral("\"%1\" is not an integer from 0 to 255").arg(QLatin1String(name));
        return false;
    }
    *out = int(number);
    return true;
}

bool isHexText(const QString& text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool readProperties(const QJsonObject& device, QMap<int, QByteArray>* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String("properties"));
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        *error = QStringLiteral("\"properties\" is not an object");
        return false;
    }
    const QJsonObject properties = value.toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        bool isNumber = false;
        const int index = it.key().toInt(&isNumber, 10);
        const QString hex = it.value().toString();
        const bool isHex = it.value().isString() && isHexText(hex);
        if (!isNumber || index < 0 || index > 255) {
            *error = QStringLiteral("property index \"%1\" is not a number from 0 to 255").arg(it.key());
            return false;
        }
        if (!isHex) {
            *error = QStringLiteral("property %1 is not hex text").arg(index);
            return false;
        }
        out->insert(index, QByteArray::fromHex(hex.toLatin1()));
    }
    return true;
}

bool readDevice(const QJsonValue& value, ScenarioDevice* device, QString* error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("is not an object");
        return false;
    }
    const QJsonObject object = value.toObject();
    device->json = object;
    if (!readText(object, "path", &device->path, error) || !readText(object, "firmware", &device->firmware, error) ||
        !readText(object, "bluetooth", &device->bluetooth, error) ||
        !readText(object, "serial", &device->serial, error) || !readByte(object, "battery", &device->battery, error) ||
        !readByte(object, "status", &device->status, error) || !readProperties(object, &device->properties, error))
        return false;
    if (device->path.isEmpty()) {
        *error = QStringLiteral("has no \"path\"");
        return false;
    }
    return true;
}


bool parseRoot(const QByteArray& text, QJsonObject* root, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("no array \"devices\" in a JSON object");
        return false;
    }
    *root = document.object();
    return true;
}

// A 16-bit id as 1 to 4 hex digits.
bool readHexId(const QJsonObject& device, const char* name, int* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    bool ok = false;
    const QString text = value.toString();
    const uint id = text.toUInt(&ok, 16);
    if (!value.isString() || !ok || text.size() > 4) {
        *error = QStringLiteral("\"%1\" is not 1 to 4 hex digits").arg(QLatin1String(name));
        return false;
    }
    *out = int(id);
    return true;
}

// An object from hex keys (up to 16 bits) to hex texts.
bool readHexMap(const QJsonObject& device, const char* name, QMap<int, QByteArray>* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String(name));
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        *error = QStringLiteral("\"%1\" is not an object").arg(QLatin1String(name));
        return false;
    }
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        bool ok = false;
        const uint key = it.key().toUInt(&ok, 16);
        if (!ok || key > 0xFFFF || !it.value().isString() || !isHexText(it.value().toString())) {
            *error = QStringLiteral("\"%1\" entry \"%2\" is not a hex key with hex text")
                         .arg(QLatin1String(name), it.key());
            return false;
        }
        out->insert(int(key), QByteArray::fromHex(it.value().toString().toLatin1()));
    }
    return true;
}

bool readInterfaces(const QJsonObject& device, std::vector<ScenarioHidInterface>* out, QString* error)
{
    const QJsonValue value = device.value(QLatin1String("interfaces"));
    if (value.isUndefined())
        return true;
    if (!value.isArray()) {
        *error = QStringLiteral("\"interfaces\" is not an array");
        return false;
    }
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue number = object.value(QLatin1String("number"));
        const QString descriptor = object.value(QLatin1String("descriptor")).toString();
        ScenarioHidInterface interface;
        if (!number.isUndefined())
            interface.number = number.toInt(-1);
        if (!entry.isObject() || (!number.isUndefined() && (interface.number < 0 || interface.number > 255)) ||
            !isHexText(descriptor)) {
            *error = QStringLiteral("has an interface without a number 0..255 or a hex \"descriptor\"");
            return false;
        }
        interface.descriptor = QByteArray::fromHex(descriptor.toLatin1());
        out->push_back(interface);
    }
    return true;
}

bool readHidDevice(const QJsonValue& value, ScenarioHidDevice* device, QString* error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("is not an object");
        return false;
    }
    const QJsonObject object = value.toObject();
    device->json = object;
    return readText(object, "model", &device->model, error) && readHexId(object, "vendor", &device->vendorId, error) &&
           readHexId(object, "product", &device->productId, error) &&
           readText(object, "instance", &device->instance, error) &&
           readInterfaces(object, &device->interfaces, error) && readHexMap(object, "memory", &device->memory, error) &&
           readHexMap(object, "answers", &device->answers, error);
}

// Each entry of a device list; the first that fails ends it with no devices.
template <typename Device, typename Read>
std::vector<Device> readList(const QJsonArray& array, const char* kind, Read read, QString* error)
{
    std::vector<Device> devices;
    for (int i = 0; i < array.size(); ++i) {
        Device device;
        QString why;
        if (!read(array.at(i), &device, &why)) {
            *error = QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(i).arg(why);
            return {};
        }
        devices.push_back(device);
    }
    return devices;
}

}  // namespace

std::vector<ScenarioDevice> parseScenario(const QByteArray& text, QString* error)
{
    QJsonObject root;
    if (!parseRoot(text, &root, error))
        return {};
    const QJsonValue list = root.value(QLatin1String("devices"));
    if (list.isUndefined() && root.contains(QLatin1String("hid")))
        return {};
    if (!list.isArray()) {
        *error = QStringLiteral("no array \"devices\" in a JSON object");
        return {};
    }
    return readList<ScenarioDevice>(list.toArray(), "device", readDevice, error);
}

std::vector<ScenarioHidDevice> parseScenarioHid(const QByteArray& text, QString* error)
{
    QJsonObject root;
    if (!parseRoot(text, &root, error))
        return {};
    const QJsonValue list = root.value(QLatin1String("hid"));
    if (list.isUndefined())
        return {};
    if (!list.isArray()) {
        *error = QStringLiteral("\"hid\" is not an array");
        return {};
    }
    return readList<ScenarioHidDevice>(list.toArray(), "hid device", readHidDevice, error);
}

namespace {

template <typename Parse>
auto loadFile(const QString& fileName, Parse parse)
{
    QFile file(fileName);
    QString error;
    decltype(parse(QByteArray(), &error)) devices;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("cannot be read (%1)").arg(file.errorString());
    else
        devices = parse(file.readAll(), &error);
    if (!error.isEmpty())
        std::fprintf(stderr, "Ravelin: device scenario %s %s; no simulated devices.\n", qPrintable(fileName),
                     qPrintable(error));
    return devices;
}

QString scenarioFileName() { return QString::fromLocal8Bit(qgetenv(kScenarioVariableName)); }

}  // namespace

std::vector<ScenarioDevice> loadScenarioFile(const QString& fileName) { return loadFile(fileName, parseScenario); }

std::vector<ScenarioDevice> loadScenario()
{
    const QString fileName = scenarioFileName();
    if (fileName.isEmpty())
        return {};
    return loadScenarioFile(fileName);
}

std::vector<ScenarioHidDevice> loadScenarioHid()
{
    const QString fileName = scenarioFileName();
    if (fileName.isEmpty())
        return {};
    return loadFile(fileName, parseScenarioHid);
}

}  // namespace rvl

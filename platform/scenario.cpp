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

}  // namespace

std::vector<ScenarioDevice> parseScenario(const QByteArray& text, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return {};
    }
    const QJsonValue list = document.object().value(QLatin1String("devices"));
    if (!document.isObject() || !list.isArray()) {
        *error = QStringLiteral("no array \"devices\" in a JSON object");
        return {};
    }
    std::vector<ScenarioDevice> devices;
    const QJsonArray array = list.toArray();
    for (int i = 0; i < array.size(); ++i) {
        ScenarioDevice device;
        QString why;
        if (!readDevice(array.at(i), &device, &why)) {
            *error = QStringLiteral("device %1 %2").arg(i).arg(why);
            return {};
        }
        devices.push_back(device);
    }
    return devices;
}

std::vector<ScenarioDevice> loadScenarioFile(const QString& fileName)
{
    QFile file(fileName);
    QString error;
    std::vector<ScenarioDevice> devices;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("cannot be read (%1)").arg(file.errorString());
    else
        devices = parseScenario(file.readAll(), &error);
    if (!error.isEmpty())
        std::fprintf(stderr, "Ravelin: device scenario %s %s; no simulated devices.\n", qPrintable(fileName),
                     qPrintable(error));
    return devices;
}

std::vector<ScenarioDevice> loadScenario()
{
    const QString fileName = QString::fromLocal8Bit(qgetenv(kScenarioVariableName));
    if (fileName.isEmpty())
        return {};
    return loadScenarioFile(fileName);
}

}  // namespace rvl

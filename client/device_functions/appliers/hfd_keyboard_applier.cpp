#include "device_functions/appliers/hfd_keyboard_applier.h"

#include "device_functions/appliers/block_transfer.h"
#include "device_functions/dispatch/config_reply.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/keys/packet_text.h"
#include "platform/sleep.h"

#include <QStringList>

#include <array>

void device_data_handler::applyHfdKeyboardConfig(QString request)
{
    // A table that does not parse leaves the document empty: every key then
    // lacks its code, and the run says so instead of answering.
    loadKeyTableDocument(QStringLiteral("D4.0"));
    hfd_keyboard_applier(*this, deviceFunctions).run(request);
}

namespace {

const char* const kRootPath[] = {"configuration", nullptr};
const char* const kTopKeyPath[] = {"configuration", "key", nullptr};
const char* const kLightModePath[] = {"configuration", "light", "mode", nullptr};

// The light block and the key block are 10 ms apart, whether or not the
// light block ran.
constexpr int kBetweenBlocksMs = 10;

// What every record of the light-mode table ends with.
constexpr std::array<unsigned char, 8> kRecordTail{0x01, 0x10, 0x0C, 0x00, 0x00, 0x00, 0xAA, 0x55};
constexpr int kRecordSize = 16;
constexpr int kModeRecordSize = 64;

// The matrix ends with its marker, over whatever key 159 put there.
constexpr int kMatrixMarkerOffset = 638;

unsigned char itemByte(const QString& item) { return static_cast<unsigned char>(packetItemToByte(item)); }

// The colour's character pairs as red, green and blue; pairs a short colour
// lacks read as 0.
std::array<unsigned char, 3> colourBytes(const QString& rgb)
{
    return {itemByte(rgb.mid(0, 2)), itemByte(rgb.mid(2, 2)), itemByte(rgb.mid(4, 2))};
}

// A key number as the page's documents give it: decimal, a text that is no
// number counting as 0.
int keyNumber(const QString& rc) { return rc.toInt(); }

}  // namespace

hfd_keyboard_applier::hfd_keyboard_applier(device_data_handler& handler, DeviceFunctions& device)
    : handler(handler), request_(device)
{
}

void hfd_keyboard_applier::run(const QString& request)
{
    if (!request_.parse(request))
        return;
    request_.deviceKey = applier_run::text(request_.first(kTopKeyPath, "UsbId"), "value").toLower();
    const pugi::xml_node reset = request_.first(kRootPath, nullptr, "reset");
    const pugi::xml_node setMode = request_.first(kLightModePath, nullptr, "set");
    DeviceFunctions& device = request_.device;
    const QString& key = request_.deviceKey;

    if (setMode || reset) {
        if (setMode && applier_run::text(setMode, "name") == QLatin1String("LightUp")) {
            // The keyboard shows the table at once; nothing more follows a
            // per-key request, and nothing is answered.
            sendBlockTransfer(device, key, kPerKeyLightTransfer, QString(), perKeyLightTable(setMode));
            return;
        }
        // A reset brings back the default mode (number 0).
        pugi::xml_node source = setMode;
        if (reset) {
            source = pugi::xml_node();
            walkChildPath(request_.document, kLightModePath, [&source](pugi::xml_node mode) {
                bool isNumber = false;
                if (applier_run::text(mode, "index").trimmed().toDouble(&isNumber) != 0 || !isNumber)
                    return false;
                source = mode;
                return true;
            });
        }
        const QByteArray table = lightModeTable(source);
        const QString profile = table.isEmpty() ? QString() : profileItem();
        if (!profile.isEmpty() && !sendBlockTransfer(device, key, kLightModeTransfer, profile, table))
            request_.failed();
    }
    rvl::sleepMs(kBetweenBlocksMs);

    if (reset || request_.first(kTopKeyPath, nullptr, "set") || request_.first(kTopKeyPath, nullptr, "delete")) {
        const QByteArray matrix = keyMatrix();
        const QString profile = profileItem();
        if (!profile.isEmpty() && !sendBlockTransfer(device, key, kKeyMatrixTransfer, profile, matrix))
            request_.failed();
    }

    if (request_.first(kTopKeyPath, "Power", "set")) {
        // The keyboard answers the power query with a block that nothing reads yet.
        if (!device.writeStartTr(key, QStringLiteral("97"), QStringLiteral("0x00"), QStringLiteral("64")))
            request_.refuse(QStringLiteral("Power query failed"));
        device.readHfdData(key, 97, 64);
    }

    if (request_.everythingDone())
        sendSaveXml(removeActionTexts(request, {QStringLiteral("set"), QStringLiteral("reset"), QStringLiteral("delete")}));
    emit handler.SigcallbackReasult(false);
}

QString hfd_keyboard_applier::profileItem()
{
    const QString value = applier_run::text(request_.first(kTopKeyPath, "CurProfile"), "value");
    const int profile = request_.profileOf(value);
    return profile > 0 ? QString::number(profile) : QString();
}

QByteArray hfd_keyboard_applier::perKeyLightTable(pugi::xml_node mode)
{
    QByteArray table(kLightTableKeys * 4, '\0');
    for (int k = 0; k < kLightTableKeys; ++k)
        table[4 * k] = char(0x80);
    for (pugi::xml_node child = mode.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString rc = applier_run::text(child, "rc");
        const int k = keyNumber(rc);
        if (k < 0 || k >= kLightTableKeys) {
            request_.refuse(QStringLiteral("Per-key light: key \"%1\" lies outside 0 to 143").arg(rc.left(32)));
            continue;
        }
        const auto colour = colourBytes(applier_run::text(child, "rgb"));
        for (int i = 0; i < 3; ++i)
            table[4 * k + 1 + i] = char(colour[i]);
    }
    return table;
}

QByteArray hfd_keyboard_applier::lightModeTable(pugi::xml_node mode)
{
    // The first key of the mode with that name; "" when there is none.
    auto value = [mode](const char* name) {
        for (pugi::xml_node key = mode.child("key"); key; key = key.next_sibling("key")) {
            if (applier_run::text(key, "name") == QLatin1String(name))
                return applier_run::text(key, "value");
        }
        return QString();
    };
    // Decimal values of one byte each; a missing one is 0.
    const char* const names[] = {"LightMode", "LightDirection", "LightBrightness", "LightSpeed"};
    std::array<unsigned char, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        const QString text = value(names[i]);
        int number = 0;
        if (!text.isEmpty() && !applier_run::boundedNumber(text, 0, 255, &number)) {
            request_.refuse(QStringLiteral("Light mode not sent: %1 \"%2\" is no value from 0 to 255")
                                .arg(QLatin1String(names[i]), text.left(32)));
            return QByteArray();
        }
        bytes[i] = static_cast<unsigned char>(number);
    }
    const unsigned char lightMode = bytes[0], direction = bytes[1], brightness = bytes[2], speed = bytes[3];
    const auto colour = colourBytes(value("LightRGB"));

    QByteArray table(kLightModeRecords * kRecordSize + kModeRecordSize, '\0');
    auto putRecord = [&](int at, unsigned char first, unsigned char second) {
        const unsigned char head[8] = {first, second, colour[0], colour[1], colour[2], direction, brightness, speed};
        for (int i = 0; i < 8; ++i)
            table[at + i] = char(head[i]);
        for (int i = 0; i < 8; ++i)
            table[at + 8 + i] = char(kRecordTail[i]);
    };
    for (int s = 1; s <= kLightModeRecords; ++s)
        putRecord((s - 1) * kRecordSize, static_cast<unsigned char>(s), 0x01);
    putRecord(kLightModeRecords * kRecordSize, lightMode, 0x00);
    return table;
}

QByteArray hfd_keyboard_applier::keyMatrix()
{
    QByteArray matrix(kMatrixKeys * 4, '\0');
    const pugi::xml_node root = request_.document.child("configuration");
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        const QString rc = applier_run::text(element, "rc");
        const pugi::xml_node function = applier_run::firstChildElement(element);
        if (element.type() != pugi::node_element || rc.isEmpty() || !function)
            continue;
        const int k = keyNumber(rc);
        if (k < 0 || k >= kMatrixKeys) {
            request_.refuse(QStringLiteral("Key matrix: key \"%1\" lies outside 0 to 159").arg(rc.left(32)));
            continue;
        }
        // An entry that is not four items would shift the function's bytes
        // or leave some out: the key keeps its zero bytes and the run says so.
        const QStringList entry = handler.encodeHfdKeyEntry(function).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (entry.size() != 4) {
            request_.refuse(QStringLiteral("Key matrix: key %1 not written, function %2 \"%3\" has no four-byte form")
                                .arg(k)
                                .arg(applier_run::text(function, "type").left(32), applier_run::text(function, "task").left(64)));
            continue;
        }
        for (int i = 0; i < 4; ++i)
            matrix[4 * k + i] = char(itemByte(entry[i]));
    }
    matrix[kMatrixMarkerOffset] = char(0xAA);
    matrix[kMatrixMarkerOffset + 1] = char(0x55);
    return matrix;
}

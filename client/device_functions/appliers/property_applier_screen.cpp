// Screen image, performance figures, knob and the read-backs of the property
// applier.
#include "device_functions/appliers/property_applier.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/appliers/property_applier_performance.h"
#include "device_functions/appliers/screen_folder.h"
#include "platform/sleep.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Image data travels in packets of this many bytes behind a marker item.
constexpr int kImagePacketBytes = 250;
// The device needs this long to store one image packet.
constexpr int kImagePacketPauseMs = 300;

// A read-back item ("0x57") as a number; 0 when there is none.
int readBackValue(const QStringList& items, int i) { return items.value(i).toInt(nullptr, 16); }

// One image packet: "0x00" while full packets follow, "0x01" for the last,
// then two lower-case hexadecimal digits per byte.
QString imagePacket(const QByteArray& image, int offset, int count)
{
    static const char digits[] = "0123456789abcdef";
    QString packet;
    packet.reserve(5 + 3 * count);
    packet += count == kImagePacketBytes ? QLatin1String("0x00") : QLatin1String("0x01");
    for (int i = offset; i < offset + count; ++i) {
        const auto byte = static_cast<unsigned char>(image.at(i));
        packet += QLatin1Char(',');
        packet += QLatin1Char(digits[byte >> 4]);
        packet += QLatin1Char(digits[byte & 0x0F]);
    }
    return packet;
}

}  // namespace

QString device_data_handler::fileMd5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

QStringList property_applier::digestItems(const QString& value)
{
    // A name outside the screen folder counts as a file that cannot be opened.
    const QString path = screenFilePath(value);
    const QString digest = path.isEmpty() ? QString() : device_data_handler::fileMd5Hex(path);
    // The device wants the digest's last byte first.
    QStringList items;
    for (int pair = 15; pair >= 0; --pair)
        items << digest.mid(2 * pair, 2);
    return items;
}

property_applier::after property_applier::performance(pugi::xml_node key)
{
    write(text(key, "index"), performancePayload(text(key, "value")), text(key, "length"));
    return after::ends;
}

property_applier::after property_applier::knob(pugi::xml_node key)
{
    write(text(key, "index"), asIs(text(key, "value")), text(key, "length"));
    return after::ends;
}

property_applier::after property_applier::screenUpload(pugi::xml_node key)
{
    const QString index = text(key, "index");
    write(index, digestItems(text(key, "value")).join(QLatin1Char(',')), text(key, "length"));
    // The device answers the digest with one byte that tells nothing the
    // upload needs; reading it completes the exchange.
    read(index.toInt(), 1);

    QFile file(convertedScreenImagePath());
    if (!file.open(QIODevice::ReadOnly))
        return after::ends;
    const QByteArray image = file.readAll();
    file.close();
    file.remove();

    const int packets = image.size() / kImagePacketBytes + 1;
    for (int p = 0; p < packets; ++p) {
        const int offset = p * kImagePacketBytes;
        const int count = qMin(kImagePacketBytes, image.size() - offset);
        write(index, imagePacket(image, offset, count), QString::number(count + 1));
        rvl::sleepMs(kImagePacketPauseMs);
    }
    return after::ends;
}

property_applier::after property_applier::screenDelete(pugi::xml_node key)
{
    write(text(key, "index"), (digestItems(text(key, "value")) << QStringLiteral("00")).join(QLatin1Char(',')),
          QStringLiteral("17"));
    return after::goesOn;
}

// A read-back answer holds what the device said. When it did not answer, a
// reply of zeros (or of what the page sent) would be taken for its values, so
// the branch sends none and the page sees the device give no answer.

property_applier::after property_applier::electricity(pugi::xml_node key)
{
    bool answered = false;
    const QStringList items =
        read(text(key, "index").toInt(), 2, &answered).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!answered)
        return after::ends;
    if (pugi::xml_attribute value = key.attribute("value")) {
        const QByteArray charge =
            QByteArray::number(readBackValue(items, 0)) + ',' + QByteArray::number(readBackValue(items, 1));
        value.set_value(charge.constData());
    }
    reply({QStringLiteral("set")});
    return after::ends;
}

property_applier::after property_applier::resetFlag(pugi::xml_node)
{
    // The flag lives in property 8 on every device; the element found may be
    // any ResetFlg key, whatever its index and action.
    static const pugi::xpath_query flagQuery("/configuration/key[@name='ResetFlg']");
    bool answered = false;
    const QString flag = read(8, 1, &answered);
    if (!answered)
        return after::ends;
    fill(first(flagQuery), "value", readBackValue({flag}, 0));
    reply({QStringLiteral("get")});
    return after::ends;
}

property_applier::after property_applier::lightReadBack(pugi::xml_node)
{
    static const pugi::xpath_query defaultQuery("/configuration/light/mode[@name='Default']");
    static const pugi::xpath_query modeQuery("/configuration/light/mode/key[@name='LightMode']");
    static const pugi::xpath_query brightnessQuery("/configuration/light/mode/key[@name='LightBrightness']");
    static const pugi::xpath_query speedQuery("/configuration/light/mode/key[@name='LightSpeed']");
    static const pugi::xpath_query directionQuery("/configuration/light/mode/key[@name='LightDirection']");
    // Mode, brightness, speed and direction stand in these properties on
    // every device; the document's indices may be missing or stale.
    // The four values are one answer: the page takes all it finds as read,
    // so a value the device did not give holds the whole answer back.
    bool answered[4] = {};
    const int mode = readBackValue({read(162, 1, &answered[0])}, 0);
    const int brightness = readBackValue({read(163, 1, &answered[1])}, 0);
    const int speed = readBackValue({read(164, 1, &answered[2])}, 0);
    const int direction = readBackValue({read(165, 1, &answered[3])}, 0);
    if (!(answered[0] && answered[1] && answered[2] && answered[3]))
        return after::ends;
    fill(first(defaultQuery), "index", mode);
    fill(first(modeQuery), "value", mode);
    fill(first(brightnessQuery), "value", brightness);
    fill(first(speedQuery), "value", speed);
    fill(first(directionQuery), "value", direction);
    reply({QStringLiteral("set")});
    return after::ends;
}

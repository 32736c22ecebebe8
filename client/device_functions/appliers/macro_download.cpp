#include "device_functions/appliers/macro_download.h"

#include "common/log_ring.h"
#include "device_functions/appliers/block_transfer.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/keys/key_function_encoder.h"
#include "device_functions/keys/packet_text.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringView>
#include <QVector>

#include <array>
#include <cmath>
#include <new>

namespace {

using EventRecord = std::array<unsigned char, 4>;

constexpr int kOffsetTableSize = macro_table::kMaxMacros * 4;
constexpr int kHeaderSize = 8;

const QString kKeyDown = QStringLiteral("键盘按下");
const QString kKeyUp = QStringLiteral("键盘弹起");
const QString kDelay = QStringLiteral("延迟");

void putWord(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The key table's codes of the key names a list uses, each looked up once:
// a list of hundreds of events names a handful of keys. -1: no record.
class KeyBytes {
public:
    explicit KeyBytes(const std::function<QString(const QString&)>& code) : code(code) {}

    int of(QStringView key)
    {
        const QString lookup = QString::fromRawData(key.data(), int(key.size()));
        const auto found = bytes.constFind(lookup);
        if (found != bytes.constEnd())
            return *found;
        // The page writes the modifiers by their plain names; the table
        // files their key codes under the left-hand keys.
        const QString item = code(leftModifierTask(key.toString()));
        const int byte = item.isEmpty() || item.contains(QLatin1Char(',')) ? -1 : packetItemToByte(item);
        bytes.insert(key.toString(), byte);
        return byte;
    }

private:
    const std::function<QString(const QString&)>& code;
    QHash<QString, int> bytes;
};

// The records of one macro's events, in order. An event that gives no
// record (no "(", a name that is none of the three, a key the table lacks)
// is left out, and so not counted either: the keyboard finds the next
// macro's events by that count. False (with *why) for a delay the keyboard
// cannot hold.
bool eventRecords(const QString& content, KeyBytes& keys, QVector<EventRecord>* records, int* leftOut, QString* why)
{
    const int colon = content.indexOf(QLatin1Char(':'));
    const QStringView events = QStringView(content).left(colon < 0 ? content.size() : colon);
    for (qsizetype at = 0; at < events.size();) {
        qsizetype close = events.indexOf(QLatin1Char(')'), at);
        if (close < 0)
            close = events.size();
        const QStringView piece = events.mid(at, close - at);
        at = close + 1;
        if (piece.isEmpty())
            continue;
        const qsizetype open = piece.indexOf(QLatin1Char('('));
        const QStringView name = piece.left(open).trimmed();
        const QStringView argument = piece.mid(open + 1).trimmed();
        if (open > 0 && (name == kKeyDown || name == kKeyUp)) {
            const int byte = keys.of(argument);
            if (byte >= 0) {
                records->append({0x00, 0x00, static_cast<unsigned char>(byte),
                                 static_cast<unsigned char>(name == kKeyDown ? 0xB0 : 0x30)});
                continue;
            }
        } else if (open > 0 && name == kDelay) {
            bool isNumber = false;
            const double ms = argument.toDouble(&isNumber);
            if (!isNumber || !std::isfinite(ms) || ms < 0 || ms >= macro_table::kMaxValue + 1) {
                *why = QStringLiteral("delay \"%1\" is no number of milliseconds from 0 to %2")
                           .arg(argument.left(32).toString())
                           .arg(macro_table::kMaxValue);
                return false;
            }
            const int delay = int(ms);
            records->append({static_cast<unsigned char>(delay & 0xFF), static_cast<unsigned char>(delay >> 8), 0x00,
                             0x50});
            continue;
        }
        ++*leftOut;
    }
    return true;
}

macro_table refusedTable(const QString& why)
{
    macro_table table;
    table.refusal = why;
    return table;
}

}  // namespace

macro_table macro_table::build(const QString& macroList, const std::function<QString(const QString&)>& code)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(macroList.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return refusedTable(QStringLiteral("the macro list is no JSON array"));
    const QJsonArray macros = document.array();
    if (macros.size() > kMaxMacros)
        return refusedTable(QStringLiteral("%1 macros, the keyboard holds %2").arg(macros.size()).arg(kMaxMacros));

    macro_table table;
    KeyBytes keys(code);
    QByteArray records;
    QVector<int> offsets;
    for (int m = 0; m < macros.size(); ++m) {
        const QJsonValue content = macros[m].toObject().value(QLatin1String("content"));
        if (!macros[m].isObject() || !(content.isString() || content.isUndefined()))
            return refusedTable(QStringLiteral("macro %1 is no object with a text \"content\"").arg(m));
        QVector<EventRecord> events;
        int leftOut = 0;
        QString why;
        if (!eventRecords(content.toString(), keys, &events, &leftOut, &why))
            return refusedTable(QStringLiteral("macro %1: %2").arg(m).arg(why));
        if (events.size() > kMaxEvents)
            return refusedTable(QStringLiteral("macro %1 has %2 events, the keyboard holds %3")
                                    .arg(m)
                                    .arg(events.size())
                                    .arg(kMaxEvents));
        const int offset = kOffsetTableSize + records.size();
        if (offset > kMaxValue)
            return refusedTable(QStringLiteral("macro %1 would start at byte %2, past the last the keyboard can name")
                                    .arg(m)
                                    .arg(offset));
        if (leftOut > 0)
            table.leftOut << QStringLiteral("macro %1: %2 events left out").arg(m).arg(leftOut);
        offsets << offset;
        QByteArray header(kHeaderSize, '\0');
        putWord(header, 0, events.size());
        records += header;
        for (const EventRecord& record : events)
            records.append(reinterpret_cast<const char*>(record.data()), int(record.size()));
    }

    // With no macro the first entry still names where its record would be.
    if (offsets.isEmpty())
        offsets << kOffsetTableSize;
    QByteArray image(kOffsetTableSize, '\0');
    for (int m = 0; m < offsets.size(); ++m)
        putWord(image, 4 * m, offsets[m]);
    image += records;
    image += QByteArray((kTransferBlockSize - image.size() % kTransferBlockSize) % kTransferBlockSize, '\0');
    QByteArray trailer(kTransferBlockSize, '\0');
    trailer[kTransferBlockSize - 2] = char(0xAA);
    trailer[kTransferBlockSize - 1] = char(0x55);
    table.image = image + trailer;
    return table;
}

void device_data_handler::downloadMacros(QString ver, QString macroList)
{
    // The download shares the key table and the device functions with the
    // appliers: it takes its turn among them, in the order of arrival.
    ApplyTurn turn(*this, nextTicket++);
    try {
        // The macro events name keys by this keyboard's table, whatever the
        // run before loaded.
        loadKeyTableDocument(QStringLiteral("D4.0"));
        const QString deviceKey = ver.toLower();
        const macro_table table = macro_table::build(macroList, [this](const QString& key) { return keyCode(key); });
        if (table.image.isEmpty()) {
            logPrintf("Macro download refused, %.200s: device %.64s\n", table.refusal.toUtf8().constData(),
                      deviceKey.toUtf8().constData());
            return;
        }
        for (const QString& note : table.leftOut)
            logPrintf("Macro download, %.100s: device %.64s\n", note.toUtf8().constData(), deviceKey.toUtf8().constData());
        sendBlockTransfer(deviceFunctions, deviceKey, kMacroTransfer, QString(), table.image);
    } catch (const std::bad_alloc&) {
        logPrintf("Macro download dropped: out of memory\n");
    }
}

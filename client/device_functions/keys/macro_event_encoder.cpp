#include "device_functions/keys/macro_event_encoder.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/keys/key_function_encoder.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

struct EventName {
    const char* text;  // as the macro text writes it
    const char* event;
    bool keyArgument;  // the value is the key table's code of the argument
};

const EventName kEventNames[] = {
    {"键盘按下", "keyDown", true}, {"键盘弹起", "keyUp", true},
    {"鼠标按下", "mDown", true},   {"鼠标弹起", "mUp", true},
    {"延迟", "delay", false},      {"相对定位XY", "RelativeXY", false},
};

QString byteRecord(const char* head, qint64 value) {
    return QLatin1String(head) + hexItem(value % 256) + QLatin1Char(',') + hexItem(value / 256);
}

// The delay in whole units, the fraction dropped toward 0. Texts beyond the
// integer range stop at its ends rather than leave it.
qint64 delayUnits(const QString& value) {
    const double d = double(value.toFloat());
    if (std::isnan(d)) return 0;
    const double limit = double(std::numeric_limits<int>::max());
    return qint64(std::trunc(qBound(-limit, d, limit)));
}

QString moveRecords(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(','));
    const qint64 x = parts.value(0).toInt();
    const qint64 y = parts.value(1).toInt();
    // 16-bit two's complement; the vertical direction is the device's inverse.
    const qint64 horizontal = x < 0 ? 0x10000 + x : x;
    const qint64 vertical = y < 0 ? -y : (y > 0 ? 0x10000 - y : 0);
    QStringList records;
    if (horizontal != 0) records << byteRecord("0x85,", horizontal);
    if (vertical != 0) records << byteRecord("0x05,", vertical);
    return records.join(QLatin1Char(','));
}

}  // namespace

MacroEventList device_data_handler::readMacroEvents(const QString& macroText) const {
    MacroEventList events;
    const QString units = macroText.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
    for (const QString& piece : units.split(QLatin1Char(')'), Qt::SkipEmptyParts)) {
        const int open = piece.indexOf(QLatin1Char('('));
        if (open <= 0) continue;
        // Compared as UTF-8 with the table's texts: one conversion a unit.
        const QByteArray name = piece.left(open).trimmed().toUtf8();
        const QString argument = leftModifierTask(piece.mid(open + 1).trimmed());
        for (const EventName& known : kEventNames) {
            if (name != known.text) continue;
            const QString value = known.keyArgument ? keyCode(argument) : argument;
            if (!value.isEmpty()) events.append({QLatin1String(known.event), value});
            break;
        }
    }
    return events;
}

QString device_data_handler::encodeMacroEvents(const QString& /*deviceKey*/,
                                               const MacroEventList& events) {
    QString text;
    int items = 0;
    for (const MacroEvent& e : events) {
        const QString& name = e.first;
        const QString& value = e.second;
        QString records;
        if (name == QLatin1String("keyDown")) records = QLatin1String("0x84,") + value + QLatin1String(",0x00");
        else if (name == QLatin1String("keyUp")) records = QLatin1String("0x04,") + value + QLatin1String(",0x00");
        else if (name == QLatin1String("mDown")) records = QLatin1String("0x81,") + value + QLatin1String(",0x00");
        else if (name == QLatin1String("mUp")) records = QLatin1String("0x01,") + value + QLatin1String(",0x00");
        else if (name == QLatin1String("delay")) records = byteRecord("0x06,", delayUnits(value));
        else if (name == QLatin1String("RelativeXY")) records = moveRecords(value);
        if (records.isEmpty()) continue;
        records += QLatin1Char(',');
        text += records;
        // Every record ends with ",", so the counts of the pieces add up to
        // the count of the whole text.
        items += nonEmptyItemCount(records);
        if (items >= kMacroItemLimit) break;
    }
    return text;
}

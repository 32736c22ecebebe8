// The four bytes of one key of the 0C45:8075 keyboard's key matrix.
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/keys/key_function_encoder.h"

#include <QStringList>

namespace {

constexpr auto kSkip = Qt::SkipEmptyParts;

// A decimal number of one byte, or -1.
int byteNumber(const QString& text)
{
    bool isNumber = false;
    const int n = text.toInt(&isNumber, 10);
    return isNumber && n >= 0 && n <= 0xFF ? n : -1;
}

// The text after the first ":" split at "|" (empty parts dropped).
QStringList taskArguments(const QString& task)
{
    const int colon = task.indexOf(QLatin1Char(':'));
    return colon < 0 ? QStringList() : task.mid(colon + 1).split(QLatin1Char('|'), kSkip);
}

// The macro numbers the keyboard's macro table has.
constexpr int kMacroCount = 100;

}  // namespace

QString device_data_handler::encodeHfdKeyEntry(pugi::xml_node element)
{
    const QString type = QString::fromUtf8(element.attribute("type").value()).toUpper();
    const QString task = QString::fromUtf8(element.attribute("task").value());

    if (type == QLatin1String("MOUSE"))
        return keyCode(task);
    // The table gives its media keys no Code but their four-item form under
    // vkCode, which is this keyboard's entry for them.
    if (type == QLatin1String("MEDIA")) {
        const QString code = keyCode(task);
        return code.isEmpty() ? keyVkCode(task) : code;
    }

    if (type == QLatin1String("KEYBOARD") || type == QLatin1String("HOTKEY")) {
        // Looked up as the page writes them: this keyboard's table files its
        // keys that way.
        const QStringList keys = keyCombinationNames(task, [this](const QString& name) { return keyCode(name); });
        const int n = keys.size();
        if (n < 1 || n > 4)
            return QString();
        // The modifiers before the key add up to one mask byte; the table
        // gives them as the decimal bits 1, 2, 4 and 8.
        QString modifier = QStringLiteral("0x00");
        if (n == 2) {
            modifier = keyCode(keys[0]);
        } else if (n > 2) {
            qint64 mask = 0;
            for (int i = 0; i < n - 1; ++i)
                mask += keyCode(keys[i]).toInt();
            modifier = hexItem(mask);
        }
        return QStringList{QStringLiteral("0x02"), modifier, keyCode(keys[n - 1]), QStringLiteral("0x00")}.join(
            QLatin1Char(','));
    }

    if (type == QLatin1String("GKEY")) {
        const QStringList arguments = taskArguments(task);
        const QString button = arguments.value(0);
        const int count = byteNumber(arguments.value(1));
        if (count < 0)
            return QString();
        // The four mouse buttons by the names the page gives them.
        QString code;
        if (button == QStringLiteral("锟揭硷拷"))
            code = QStringLiteral("0x02");
        else if (button == QStringLiteral("锟叫硷拷"))
            code = QStringLiteral("0x04");
        else if (button == QStringLiteral("前锟斤拷"))
            code = QStringLiteral("0x10");
        else if (button == QStringLiteral("锟斤拷锟斤拷"))
            code = QStringLiteral("0x08");
        else
            code = keyCode(button);
        return QStringList{QStringLiteral("0x07"), hexItem(count), code, QStringLiteral("0x00")}.join(QLatin1Char(','));
    }

    if (type == QLatin1String("MACRO")) {
        // count | (unused) | play mode, for the macro numbered by the element.
        const QStringList arguments = taskArguments(task);
        const int macro = byteNumber(QString::fromUtf8(element.attribute("index").value()));
        const int count = byteNumber(arguments.value(0));
        if (macro < 0 || macro >= kMacroCount || count < 0)
            return QString();
        const QString play = arguments.value(2).toInt() == 2 ? QStringLiteral("2") : QStringLiteral("1");
        return QStringList{QStringLiteral("0x06"), hexItem(macro), play, hexItem(count)}.join(QLatin1Char(','));
    }
    return QString();
}

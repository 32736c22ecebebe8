// The RGB keyboard's applier: lighting modes, per-key colours and key
// assignments through the keyboard library's binding, and the key functions
// and macros it writes for them.
#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/keys/key_function_encoder.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/dispatch/request_reading.h"
#include "platform/sleep.h"

#include <QStringList>

#include <cstring>

namespace {

constexpr auto kSkip = Qt::SkipEmptyParts;

// The binding the scan opened the keyboard with; null (logged) without one.
kb_handler* keyboardBinding()
{
    DeviceFunctions* functions = mainDeviceFunctions();
    kb_handler* binding = functions ? functions->keyboard() : nullptr;
    if (!binding)
        logPrintf("RGB keyboard: no library binding, nothing sent\n");
    return binding;
}

}  // namespace

void device_data_handler::applyRgbKeyboardConfig(QString text)
{
    loadKeyTableDocument(QStringLiteral("D4.0"));
    pugi::xml_document document;
    if (!loadRequest(text, document))
        return;
    kb_handler* keyboard = keyboardBinding();
    if (!keyboard)
        return;
    const QString deviceKey = requestDeviceKey(document).toLower();

    const RequestElements request(document);

    if (const pugi::xml_node lightSet = request.lightSet) {
        const int lightMode =
            decimalAttribute(request.lightMode.find_child_by_attribute("key", "name", "LightMode"), "value");
        if (textAttribute(lightSet, "name") == QLatin1String("LightUp")) {
            uint8_t planes[3][kb_handler::kKeyPositions] = {};
            for (pugi::xml_node key = lightSet.first_child(); key; key = key.next_sibling()) {
                if (key.type() != pugi::node_element)
                    continue;
                const int position = decimalAttribute(key, "rc");
                if (position < 0 || position >= kb_handler::kKeyPositions)
                    continue;
                uint8_t pairs[3];
                colourPairs(textAttribute(key, "rgb"), pairs);
                for (int plane = 0; plane < 3; ++plane)
                    planes[plane][position] = pairs[plane];
            }
            keyboard->setKeyColor(0, planes[0], planes[1], planes[2]);
        } else {
            // Every effect shows in the keyboard's own colour.
            keyboard->setLed(lightMode, 5, 5, 1, 0xFF, 0xEA, 0x7B);
        }
    }

    if (const pugi::xml_node key = request.keySet) {
        const pugi::xml_node function = firstChildElement(key);
        const QString type = textAttribute(function, "type");
        const QString value = encodeKeyAssignment(deviceKey, type, textAttribute(function, "task"));
        keyboard->setKey(type, decimalAttribute(key, "nc"), value);
    }

    if (const pugi::xml_node key = request.keyDelete) {
        const QString value = encodeKeyAssignment(deviceKey, QStringLiteral("MOUSE"), textAttribute(key, "value"));
        keyboard->setKey(QStringLiteral("MOUSE"), decimalAttribute(key, "nc"), value);
    }
}

QString device_data_handler::encodeKeyAssignment(const QString& deviceKey, const QString& type, const QString& value)
{
    currentDeviceKey = deviceKey;
    const QString kind = type.toUpper();
    if (kind == QLatin1String("MOUSE") || kind == QLatin1String("MACROFUN") || kind == QLatin1String("MEDIA"))
        return keyVkCode(value);
    if (kind == QLatin1String("HOTKEY") || kind == QLatin1String("KEYBOARD")) {
        const QStringList parts = value.split(QLatin1Char('+'), kSkip);
        if (parts.size() == 1)
            return comboKeyPacket(keyVkCode(leftModifierTask(parts[0])));
        // The keyboard takes a key with modifier bits; they travel as the
        // combination packet's mask, which it forms from the left modifiers'
        // key-table codes. Every other part is its virtual-key code.
        QStringList codes;
        for (const QString& part : parts) {
            const QString name = leftModifierTask(part);
            const QString code = keyCode(name);
            codes << (leftModifierBit(code) != 0 ? code : keyVkCode(name));
        }
        return comboKeyPacket(codes.join(QLatin1Char(',')));
    }
    if (kind == QLatin1String("MACRO")) {
        writeKeyboardMacro(value);
        return QString(QChar(1));
    }
    if (kind == QLatin1String("DPI")) {
        const QStringList parts = value.split(QLatin1Char('|'), kSkip);
        return dpiPairPacket(parts.value(0), parts.value(1), parts.value(2));
    }
    return QString();
}

void device_data_handler::writeKeyboardMacro(const QString& macroText)
{
    kb_handler* keyboard = keyboardBinding();
    if (!keyboard)
        return;
    static const QString keyDown = QStringLiteral("键盘按下");
    static const QString keyUp = QStringLiteral("键盘弹起");
    uint8_t area[kb_handler::kMacroAreaSize] = {};
    area[1] = 1;
    int at = 2;
    const QStringList pieces = macroText.split(QLatin1Char(':'), kSkip).value(0).split(QLatin1Char(')'), kSkip);
    for (int i = 0; i < pieces.size(); ++i) {
        const int open = pieces[i].indexOf(QLatin1Char('('));
        if (open <= 0)
            continue;
        const QString name = pieces[i].left(open).trimmed();
        if (name != keyDown && name != keyUp)
            continue;
        // A key action's time is the number of the unit behind it, whatever
        // that unit is (the delay that follows a press).
        int delay = 0;
        if (i + 1 < pieces.size()) {
            const int next = pieces[i + 1].indexOf(QLatin1Char('('));
            if (next >= 0)
                delay = pieces[i + 1].mid(next + 1).trimmed().toInt(nullptr, 10);
        }
        uint8_t action[6];
        const int count = keyboard->newKeyAction(keyVkCode(pieces[i].mid(open + 1).trimmed()), name == keyDown ? 1 : 0,
                                                 delay, action, int(sizeof action));
        // An action that no longer fits into the block is left out.
        if (count > 0 && count <= int(sizeof action) && at + count <= kb_handler::kMacroBlockSize) {
            std::memcpy(area + at, action, size_t(count));
            at += count;
        }
    }
    keyboard->setMacro(area);
    rvl::sleepMs(30);
}

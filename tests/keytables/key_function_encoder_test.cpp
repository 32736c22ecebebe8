// The key-function encoder: type word and value -> PacketText, with the small
// encoders it shares with the appliers.
#include "key_table_handler.h"

#include "device_functions/keys/key_code_table.h"
#include "device_functions/keys/packet_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <pugixml.hpp>

namespace {

struct Function {
    const char* version;
    const char* type;
    const char* value;
    const char* packet;
};

const Function kFunctions[] = {
    // Combinations: modifiers first, the mask replaces item 0, the last item is the key.
    {"D2.0", "keyboard", "Ctrl+Alt+DELETE", "0x02,5,4C,0"},
    {"D2.0", "KEYBOARD", "Ctrl+Shift+A", "0x02,3,04,0"},
    {"D2.0", "KEYBOARD", "A+Ctrl", "0x02,1,0,0"},
    {"D2.0", "Keyboard", "ctrl+A", "0x02,0,04,0"},
    {"D2.0", "HOTKEY", "A", "0x02,04,0x00,0"},
    {"D2.0", "HOTKEY", "Ctrl", "0x02,E0,0x00,0"},
    {"D2.0", "HOTKEY", "Ctrl+Alt", "0x02,5,0,0"},
    {"D2.0", "KEYBOARD", "Win+Shift+F5", "0x02,a,3E,0"},
    // A name that finds nothing upper-cased is looked up as written.
    {"D2.0", "KEYBOARD", "Num 5", "0x02,5D,0x00,0"},
    {"D2.0", "KEYBOARD", "Ctrl+Num LOCK", "0x02,1,53,0"},
    {"D3.0", "KEYBOARD", "Ctrl+Enter", "0x02,1,28,0"},
    {"D4.0", "KEYBOARD", "Page Up", "0x02,4B,0x00,0"},
    {"D2.0", "KEYBOARD", "up", "0x02,52,0x00,0"},  // the arrow key, not the macro row "up"
    {"D3.0", "KEYBOARD", "esc", ""},
    // Names holding a "+": the "+" key alone or last, and names ending in one.
    {"D2.0", "KEYBOARD", "+", "0x02,2E,0x00,0"},
    {"D2.0", "KEYBOARD", "+++", "0x02,2E,0x00,0"},
    {"D2.0", "KEYBOARD", "Ctrl++", "0x02,1,2E,0"},
    {"D2.0", "KEYBOARD", "Num +", "0x02,57,0x00,0"},
    {"D2.0", "KEYBOARD", "Shift+Num +", "0x02,2,57,0"},
    {"D2.0", "HOTKEY", "VOICE +", "0x02,80,0x00,0"},
    // Names the table lacks drop out; none left gives a function without bytes.
    {"D2.0", "KEYBOARD", "NOPE+A", "0x02,04,0x00,0"},
    {"D2.0", "KEYBOARD", "NOPE+QUUX", ""},
    {"D2.0", "KEYBOARD", "", ""},
    {"D2.0", "KEYBOARD", "A\"]+B", "0x02,05,0x00,0"},
    // Table look-ups.
    {"D2.0", "MOUSE", "单击左键()", "0x01,0x01,0x00,0x00"},
    {"D4.0", "mouse", "单击左键()", "0x01,0x01,0x01,0x00"},
    {"D2.0", "MEDIA", "播放/暂停", "0x03,0x00,0xCD,0x00"},
    {"D3.0", "MEDIA", "静音", "0x03,0x28,0x00,0x00"},
    {"D4.0", "MEDIA", "播放/暂停", ""},
    {"D2.0", "MACROFUN", "DPI循环", "0x01,0x20,0x00,0x00"},
    {"D2.0", "MOUSE", "NOPE", ""},
    // DPI pairs.
    {"D2.0", "DPI", "1|1600|800", "1,20,0x00,20,0x00,0x00,0x00,0x00"},
    {"D2.0", "Dpi", "0|1000|2000", "0,14,0x00,28,0x00,0x00,0x00,0x00"},
    {"D2.0", "DPI", "1|1000|2000", "1,14,0x00,14,0x00,0x00,0x00,0x00"},
    {"D2.0", "DPI", "0|16000|50", "0,40,1,1,0x00,0x00,0x00,0x00"},
    {"D2.0", "DPI", "%2|%1|x", "%2,0,0x00,0,0x00,0x00,0x00,0x00"},
    {"D2.0", "DPI", "", ",0,0x00,0,0x00,0x00,0x00,0x00"},
    // Advanced keys.
    {"D2.0", "END", "A", "0x09,0x00,0x00,0x00,04"},
    {"D2.0", "END", "NOPE", "0x09,0x00,0x00,0x00,"},
    {"D2.0", "END", "ET", "0x09,0x00,0x00,0x00,"},
    {"D2.0", "TGL", "ET-5", "0x07,0x00,0x00,0x00,0x00,0x00"},
    {"D2.0", "TGL", "A-20", "0x07,0x00,0x00,0x00,04,14"},
    {"D2.0", "TGL", "", "0x07,0x00,0x00,0x00,,0"},
    {"D2.0", "MT", "A-ET-3", "0x06,0x00,0x00,0x00,04,0x00,3"},
    {"D2.0", "MT", "ET-ET-300", "0x06,0x00,0x00,0x00,0x00,0x00,12c"},
    {"D2.0", "MPT", "A-10|ET-20|B-30", "0x08,0x00,0x00,0x00,04,a,0x00,0x00,05,1e"},
    {"D2.0", "MPT", "A", "0x08,0x00,0x00,0x00,04,0,,0,,0"},
    {"D2.0", "DKS", "A-1,0,0,0,0,0,0|ET-1,1,1,1,1,1,1|B-0,0,0,0,0,0,0|C-0,0,0,1,0,0,0|300",
     "0x05,0x00,0x00,0x00,04,0x00,05,06,1,0x00,0,18,12c"},
    {"D2.0", "DKS", "", "0x05,0x00,0x00,0x00,,,,,0,0,0,0,0"},
    // Macros (the macro text itself is covered by the macro encoder's tests).
    {"D2.0", "MACRO", "键盘按下(A)延迟(50)键盘弹起(A)", "0x84,04,0x00,0x06,32,0,0x04,04,0x00,"},
    {"D2.0", "Macro", "键盘按下(A)延迟(50)键盘弹起(A):1|300|2", "0x84,04,0x00,0x06,32,0,0x04,04,0x00,"},
    {"D2.0", "MACRO", "", ""},
    // Unknown types.
    {"D2.0", "FOO", "A", ""},
    {"D2.0", "", "", ""},
    {"D2.0", "MACROS", "键盘按下(A)", ""},
};

struct RoundTrip {
    const char* type;
    const char* value;
    const char* bytes;  // hex of the packet's bytes, empty items dropped as the callers do
};

const RoundTrip kRoundTrips[] = {
    {"KEYBOARD", "Ctrl+Alt+DELETE", "02054c00"},
    {"HOTKEY", "A", "02040000"},
    {"DKS", "A-1,0,0,0,0,0,0|ET-1,1,1,1,1,1,1|B-0,0,0,0,0,0,0|C-0,0,0,1,0,0,0|300", "0500000004000506010000182c"},
    {"DPI", "1|1600|800", "0120002000000000"},
    {"MACRO", "键盘按下(A)延迟(50)键盘弹起(A)", "840400063200040400"},
    {"MACRO", "相对定位XY(-1,1)延迟(-12.9)", "85ffff05ffff06f400"},
    {"MOUSE", "单击右键()", "01020000"},
};

QByteArray bytesOf(const QString& packet) {
    QStringList items = packet.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return packetTextToBytes(items.join(QLatin1Char(',')));
}

}  // namespace

TEST(KeyFunctionEncoder, EncodesEveryTypeWord) {
    KeyTableHandler handler;
    for (const Function& c : kFunctions) {
        SCOPED_TRACE(std::string(c.version) + " " + c.type + " " + c.value);
        device_data_handler& h = handler.with(c.version);
        EXPECT_EQ(h.keyFunctionPacket("dev", QString::fromUtf8(c.type), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.packet));
    }
}

// Every key function a shipped template carries names a row of the key table
// its device family runs with, so none may encode to nothing.
TEST(KeyFunctionEncoder, EveryTemplateFunctionFindsItsKey) {
    KeyTableHandler handler;
    const QMap<QString, const char*> tableOfDevice{
        {"0c458075", "D4.0"}, {"05ac024f", "D4.0"}, {"258a002e", "D3.0"}};  // all others: D2.0
    QStringList tablesSeen;  // the tables some function went through
    for (const QString& name : QDir(QStringLiteral(":/drive")).entryList(QDir::Files)) {
        QFile file(QStringLiteral(":/drive/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size()))) << name.toStdString();
        const pugi::xml_node root = doc.child("configuration");
        if (!root) continue;  // the key tables and the page's key list
        const QString usbId =
            QString::fromUtf8(root.find_child_by_attribute("key", "name", "UsbId").attribute("value").value());
        const char* table = tableOfDevice.value(usbId.toLower(), "D2.0");
        device_data_handler& h = handler.with(table);
        for (const pugi::xpath_node& found : doc.select_nodes("//*[@type and @task]")) {
            const pugi::xml_node function = found.node();
            const QString type = QString::fromUtf8(function.attribute("type").value());
            const QString task = QString::fromUtf8(function.attribute("task").value());
            EXPECT_FALSE(h.keyFunctionPacket(usbId, type, task).isEmpty())
                << name.toStdString() << " (" << table << "): " << type.toStdString() << " " << task.toStdString();
            if (!tablesSeen.contains(table)) tablesSeen << table;
        }
    }
    tablesSeen.sort();
    EXPECT_EQ(tablesSeen, (QStringList{"D2.0", "D3.0", "D4.0"}));
}

TEST(KeyFunctionEncoder, NotesTheDeviceKeyWhateverTheType) {
    KeyTableHandler handler;
    device_data_handler& h = handler.with("D2.0");
    for (const char* type : {"KEYBOARD", "FOO", ""}) {
        const QString key = QStringLiteral("key-of-%1").arg(QLatin1String(type));
        h.keyFunctionPacket(key, QLatin1String(type), "A");
        EXPECT_EQ(h.currentDeviceKeyText(), key);
    }
}

TEST(KeyFunctionEncoder, PacketsBecomeTheirBytes) {
    KeyTableHandler handler;
    device_data_handler& h = handler.with("D2.0");
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        const QString packet = h.keyFunctionPacket("dev", QString::fromUtf8(c.type), QString::fromUtf8(c.value));
        EXPECT_EQ(bytesOf(packet).toHex().toStdString(), c.bytes);
    }
}

TEST(KeyFunctionEncoder, ComboKeyPacket) {
    struct Case {
        const char* codes;
        const char* packet;
    } cases[] = {
        {"E0,E1,04", "0x02,3,04,0"},
        {"04", "0x02,04,0x00,0"},
        {"E3,E2,E1,E0,29", "0x02,f,29,0"},
        {"e0,04", "0x02,0,04,0"},  // lower-case codes are no modifiers
        {"E0,,E2", "0x02,5,0,0"},
        {",,", ""},
        {"", ""},
        {"%1,%2", "0x02,0,%2,0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device_data_handler::comboKeyPacket(c.codes), c.packet) << c.codes;
}

TEST(KeyFunctionEncoder, SmallEncoders) {
    struct Word {
        int value;
        const char *low, *high;
    } words[] = {{0, "0", "0x00"},     {255, "ff", "0x00"},   {256, "00", "1"},      {0x10a, "0a", "1"},
                 {0xFFF, "ff", "f"},   {0x1000, "0", "10"},   {0x1234, "34", "12"},  {-1, "-1", "0x00"}};
    for (const Word& w : words)
        EXPECT_EQ(device_data_handler::splitWord16Hex(w.value), (QStringList{w.low, w.high})) << w.value;

    struct Flags {
        const char *flags, *hex;
    } flags[] = {{"1,0,0,1,0,0,1", "99"},
                 {"0,0,0,1,0,0,0", "18"},
                 {"1,1,1,1,1,1,1", "ff"},
                 {"0,0,0,0,0,0,0,1", "0"},  // an eighth flag is not read
                 {"", "0"},
                 {"a,b", "0"},
                 {"2147483647,0,0,0,0,0,2147483647", "407fffff7f"}};
    for (const Flags& f : flags) EXPECT_EQ(device_data_handler::flagBitsHex(f.flags), f.hex) << f.flags;

    const QStringList three{"a", "b", "c"};
    EXPECT_EQ(device_data_handler::padHexList(three, 5), (QStringList{"a", "b", "c", "0x00", "0x00"}));
    EXPECT_EQ(device_data_handler::padHexList(three, 2), three);
    EXPECT_EQ(device_data_handler::padHexList(three, -4), three);
    EXPECT_EQ(device_data_handler::padHexList({}, 440).size(), 440);
}

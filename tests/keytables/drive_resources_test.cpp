// The shipped ":/drive/" resources: generated from the one key data list,
// tables of the right make-up and row order, every pinned row, the page's
// key-code list and one template per model.
#include "key_table_handler.h"

#include "device_functions/keys/key_code_table.h"
#include "keytables_generator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <cstring>

namespace {

QByteArray resourceBytes(const QString& name) {
    initDriveResources();
    QFile file(QStringLiteral(":/drive/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Parsed {
    pugi::xml_document doc;
    bool ok = false;
    explicit Parsed(const QString& name) {
        const QByteArray bytes = resourceBytes(name);
        ok = bool(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    }
    pugi::xml_node root() const { return doc.document_element(); }
};

QString attr(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

// The form of a table row, told by its attributes.
enum class Form { Function, MouseName, MacroSlot, KeyboardKey, Media };

Form formOf(const pugi::xml_node& key) {
    if (key.attribute("ScanCode")) return Form::KeyboardKey;
    if (key.attribute("Index")) return Form::MacroSlot;
    if (key.attribute("Value")) return Form::MouseName;
    if (!key.attribute("Code") && key.attribute("vkCode")) return Form::Media;
    return Form::Function;
}

pugi::xml_node firstRow(const pugi::xml_node& root, const QString& task) {
    const QByteArray wanted = task.toUtf8();
    for (pugi::xml_node key : root.children("key"))
        if (std::strcmp(key.attribute("Task").value(), wanted.constData()) == 0) return key;
    return {};
}

QStringList range(const QString& prefix, const char* first, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        if (first[0] >= 'A' && first[0] <= 'Z')
            out << prefix + QChar(first[0] + i);
        else
            out << prefix + QString::number(QString::fromLatin1(first).toInt() + i);
    }
    return out;
}

const QStringList kFunctionTasks2 = {
    "单击左键()", "单击右键()", "单击中键()", "单击后退键()", "单击前进键()", "左键", "左键", "右键",
    "打开自定义()", "关闭自定义()", "打断执行()", "精准定位", "锁定X轴", "锁定Y轴", "DPI循环", "DPI+",
    "DPI-", "向上滚动", "向下滚动", "向左滚动", "向右滚动", "报告率+", "报告率-", "LiftUp", "LiftDown",
    "SwitchLight", "ResetToDefaults", "网页搜索", "网页主页", "网页后退", "网页前进", "网页停止",
    "网页刷新", "网页书签", "亮度+", "亮度-", "媒体播放器", "计算器", "我的电脑", "计算器", "电子邮件",
    "主页", "播放/暂停", "停止", "上一曲目", "下一曲目", "提高音量", "降低音量", "静音", "Hotkey", "Macro",
    "Gkey", "repeatkey", "mouseLeft", "mouseRight", "mouseMiddle", "mouseDownMacro", "mouseUpMacro",
    "down", "up", "delayTime", "MacroData"};

QStringList functionTasks(const char* version) {
    QStringList tasks = kFunctionTasks2;
    if (std::strcmp(version, "D2.0") != 0) {
        const int from = tasks.indexOf("网页搜索");
        for (int i = 0; i < 10; ++i) tasks.removeAt(from);
    }
    return tasks;
}

QStringList keyboardTasks(const char* version) {
    const bool d2 = std::strcmp(version, "D2.0") == 0;
    const bool d4 = std::strcmp(version, "D4.0") == 0;
    QStringList tasks = range("", "A", 26) + range("", "0", 10);
    if (d2)
        tasks << "Num LOCK" << "Num /" << "Num *" << "Num -" << "Num +" << "Num ENTER" << "Num .";
    else
        tasks << "Num Lock" << "Num /" << "Num *" << "Num -" << "Num +" << "Num Enter" << "Num .";
    tasks << range("Num ", "0", 10) << (d2 || d4 ? "ESC" : "Esc") << range("F", "1", 12) << QString(QChar(0x60))
          << "-" << (d2 || d4 ? "+" : "=");
    if (d2) {
        tasks << "BACKSPACE" << "[" << "]" << QString(QChar(0x5C)) << ";" << "'" << "ENTER" << "," << "."
              << "/" << "TAB" << "CAPSLOCK" << "LCTRL" << "LSHIFT" << "LALT" << "LWIN" << "RCTRL" << "RSHIFT"
              << "RALT" << "RWIN" << "APPKEY" << "SPACE" << "PRINTSCREEN" << "SCROLLLOCK" << "PAUSE"
              << "INSERT" << "HOME" << "PAGEUP" << "DELETE" << "END" << "PAGEDOWN" << "UP" << "DOWN" << "LEFT"
              << "RIGHT" << "CTRL" << "SHIFT" << "ALT" << "WIN" << "FN" << "MUTE" << "CALC" << "VOICE +"
              << "VOICE -";
    } else {
        tasks << "Backspace" << "[" << "]" << QString(QChar(0x5C)) << ";" << "'" << "Enter" << "," << "."
              << "/" << "Tab" << "CapsLock" << "LCTRL" << "LSHIFT" << "LALT" << "LWIN" << "RCTRL" << "RSHIFT"
              << "RALT" << "RWIN" << "APPkey" << "Space" << "Print Screen" << "Scroll Lock" << "Pause"
              << "Insert" << "Home" << "Page Up" << "Delete" << "End" << "Page Down" << "Up" << "Down"
              << "Left" << "Right" << "Ctrl" << "Shift" << "Alt" << "Win" << "FN";
    }
    return tasks;
}

}  // namespace

TEST(DriveResources, CheckedInFilesAreTheGeneratorsOutput) {
    QString error;
    const auto files = generateDriveFiles(QStringLiteral(RAVELIN_SOURCE_DIR "/tools/keytables/keytables.txt"), &error);
    ASSERT_FALSE(files.isEmpty()) << qPrintable(error);
    const QDir resources(QStringLiteral(RAVELIN_SOURCE_DIR "/resources"));
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(resources.filePath(it.key()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(it.key()) << " is missing";
        EXPECT_TRUE(file.readAll() == it.value())
            << qPrintable(it.key()) << " differs from the generator's output: build keytables_regenerate";
    }
    for (const QString& name : QDir(resources.filePath("drive")).entryList(QDir::Files))
        EXPECT_TRUE(files.contains("drive/" + name)) << qPrintable(name) << " is not generated";
}

TEST(DriveResources, GeneratorRejectsAMalformedList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"fn|234|A|A|4|0x01\n", "line 1: 6 fields, 9 expected"},
        {"# ok\nwidget|x\n", "line 2: unknown record widget"},
        {"model|X|id|M1.0|toaster\n", "model X: unknown archetype toaster"},
    };
    for (const Case& c : cases) {
        QFile list(dir.filePath("list.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(c.text);
        list.close();
        QString error;
        EXPECT_TRUE(generateDriveFiles(list.fileName(), &error).isEmpty()) << c.text;
        EXPECT_EQ(error.toStdString(), c.error);
    }
    QString error;
    EXPECT_TRUE(generateDriveFiles(dir.filePath("absent.txt"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// Row counts, the make-up by form and the order of the tasks. The function
// and keyboard rows follow the families' lists; D3.0 and D4.0 hold 52 + 30 +
// 109 = 191 rows.
TEST(DriveResources, TablesHaveTheirRowsInOrder) {
    struct Case {
        const char* version;
        int rows, functionRows, macroSlots, keyboardKeys, mediaRows;
    } cases[] = {
        {"D2.0", 205, 62, 30, 113, 0},
        {"D3.0", 191, 52, 30, 109, 0},
        {"D4.0", 191, 52, 30, 109, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QByteArray bytes = resourceBytes(c.version);
        ASSERT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        EXPECT_EQ(bytes.count("<!--"), 1) << "one commented-out block";
        Parsed table(c.version);
        ASSERT_TRUE(table.ok);
        ASSERT_STREQ(table.root().name(), "Driver");
        EXPECT_EQ(attr(table.root(), "Name"), "功能映射表");
        EXPECT_EQ(attr(table.root(), "Version"), c.version);

        QStringList functions, macroSlots, keys;
        int media = 0;
        for (pugi::xml_node key : table.root().children("key")) {
            const QString task = attr(key, "Task");
            switch (formOf(key)) {
            case Form::Media: ++media; [[fallthrough]];
            case Form::Function:
            case Form::MouseName: functions << task; break;
            case Form::MacroSlot: macroSlots << task; break;
            case Form::KeyboardKey: keys << task; break;
            }
        }
        EXPECT_EQ(functions.size() + macroSlots.size() + keys.size(), c.rows);
        EXPECT_EQ(functions.size(), c.functionRows);
        EXPECT_EQ(macroSlots.size(), c.macroSlots);
        EXPECT_EQ(keys.size(), c.keyboardKeys);
        EXPECT_EQ(media, c.mediaRows);
        EXPECT_EQ(functions, functionTasks(c.version));
        EXPECT_EQ(keys, keyboardTasks(c.version));
        EXPECT_EQ(macroSlots, range("Macro", "0", 30));
    }
}

// Every value the device families pin, checked in the shipped files.
TEST(DriveResources, PinnedRowsCarryTheirValues) {
    struct Case {
        const char* versions;  // digits: 2 = D2.0, 3 = D3.0, 4 = D4.0
        const char* task;
        const char* attribute;
        const char* value;  // nullptr: the attribute is absent
    } cases[] = {
        {"23", "单击左键()", "Code", "0x01,0x01,0x00,0x00"},
        {"4", "单击左键()", "Code", "0x01,0x01,0x01,0x00"},
        {"4", "单击左键()", "vkCode", "0x00000003"},
        {"23", "单击右键()", "Code", "0x01,0x02,0x00,0x00"},
        {"4", "单击右键()", "Code", "0x01,0x01,0x02,0x00"},
        {"4", "单击右键()", "vkCode", "0x00000103"},
        {"4", "单击中键()", "vkCode", "0x00000203"},
        {"4", "单击后退键()", "vkCode", "0x00000303"},
        {"4", "单击前进键()", "vkCode", "0x00000403"},
        {"234", "左键", "Code", "0x01"},
        {"234", "左键", "Length", "1"},
        {"234", "打开自定义()", "Code", "0x09,0x1,0x00,0x00"},
        {"234", "打开自定义()", "Length", "1"},
        {"234", "DPI循环", "Code", "0x01,0x20,0x00,0x00"},
        {"234", "SwitchLight", "Code", "0x07,0x01,0x00,0x00"},
        {"2", "播放/暂停", "Code", "0x03,0x00,0xCD,0x00"},
        {"3", "播放/暂停", "Code", "0x03,0x22,0x00,0x00"},
        {"4", "播放/暂停", "Code", nullptr},
        {"4", "播放/暂停", "vkCode", "0x03,0x22,0x00,0x00"},
        {"4", "播放/暂停", "Length", "4"},
        {"2", "静音", "Code", "0x03,0x00,0xE2,0x00"},
        {"3", "静音", "Code", "0x03,0x28,0x00,0x00"},
        {"4", "静音", "vkCode", "0x03,0x28,0x00,0x00"},
        {"2", "计算器", "Code", "0x03,0x00,0x92,0x01"},
        {"34", "计算器", "Code", "0x03,0x92,0x01,0x00"},
        {"3", "停止", "Code", "0x03,0x23,0x00,0x00"},
        {"3", "上一曲目", "Code", "0x03,0x24,0x00,0x00"},
        {"3", "下一曲目", "Code", "0x03,0x25,0x00,0x00"},
        {"3", "提高音量", "Code", "0x03,0x26,0x00,0x00"},
        {"3", "降低音量", "Code", "0x03,0x27,0x00,0x00"},
        {"2", "停止", "Code", "0x03,0x00,0xB7,0x00"},
        {"2", "提高音量", "Code", "0x03,0x00,0xE9,0x00"},
        {"234", "Hotkey", "Code", "0x02,{0},{1},{2}"},
        {"234", "Macro", "Code", "0x04,{0},{1},{2}"},
        {"234", "Gkey", "Code", "0x05,{0},{1},{2}"},
        {"234", "repeatkey", "Code", "0x05,{0},{1},{2}"},
        {"234", "mouseDownMacro", "Code", "0x81,{0},0x00"},
        {"234", "mouseUpMacro", "Code", "0x01,{0},0x00"},
        {"234", "down", "Code", "0x84,{0},0x00"},
        {"234", "up", "Code", "0x04,{0},0x00"},
        {"234", "up", "Length", "3"},
        {"234", "delayTime", "Code", "0x06,{0},{1}"},
        {"234", "delayTime", "Length", "3"},
        {"234", "MacroData", "Code", "181"},
        {"234", "MacroData", "Length", "4000"},
        {"234", "mouseLeft", "Code", nullptr},
        {"234", "A", "vkCode", "65"},
        {"234", "A", "ScanCode", "30"},
        {"234", "A", "flag", "0"},
        {"234", "A", "Code", "04"},
        {"234", "A", "Value", "A"},
        {"234", "B", "Code", "05"},
        {"234", "C", "Code", "06"},
        {"234", "LCTRL", "vkCode", "162"},
        {"234", "LCTRL", "ScanCode", "29"},
        {"234", "LCTRL", "flag", "0"},
        {"234", "LCTRL", "Code", "E0"},
        {"234", "LSHIFT", "Code", "E1"},
        {"234", "LALT", "Code", "E2"},
        {"234", "LWIN", "Code", "E3"},
        {"234", "FN", "vkCode", "91"},
        {"234", "FN", "ScanCode", ""},
        {"234", "FN", "flag", ""},
        {"234", "FN", "Code", "FF"},
        {"2", "DELETE", "Code", "4C"},
        {"34", "Delete", "Code", "4C"},
        {"2", "CTRL", "Code", "1"},
        {"2", "SHIFT", "Code", "2"},
        {"2", "ALT", "Code", "4"},
        {"2", "WIN", "Code", "8"},
        {"34", "Ctrl", "Code", "1"},
        {"34", "Shift", "Code", "2"},
        {"34", "Alt", "Code", "4"},
        {"34", "Win", "Code", "8"},
        {"34", "CTRL", "Code", nullptr},
        {"2", "CTRL", "vkCode", "17"},
        {"2", "SHIFT", "vkCode", "16"},
        {"2", "ALT", "vkCode", "18"},
        {"2", "WIN", "vkCode", "91"},
        {"2", "MUTE", "vkCode", "7F"},
        {"2", "VOICE +", "vkCode", "7F"},
        {"2", "VOICE -", "vkCode", "7F"},
        {"3", "ESC", "Code", nullptr},
        {"3", "Esc", "Code", "29"},
        {"4", "ESC", "Code", "29"},
        {"3", "=", "Code", "2E"},
        {"4", "+", "Code", "2E"},
        {"4", "Enter", "Code", "28"},
        {"4", "Space", "Code", "2C"},
    };
    for (const char* version : {"D2.0", "D3.0", "D4.0"}) {
        Parsed table(version);
        ASSERT_TRUE(table.ok) << version;
        for (const Case& c : cases) {
            if (!std::strchr(c.versions, version[1])) continue;
            SCOPED_TRACE(std::string(version) + " " + c.task + " " + c.attribute);
            const pugi::xml_node row = firstRow(table.root(), QString::fromUtf8(c.task));
            if (!c.value) {
                EXPECT_FALSE(row.attribute(c.attribute));
                continue;
            }
            ASSERT_TRUE(row) << "no row";
            ASSERT_TRUE(row.attribute(c.attribute));
            EXPECT_EQ(attr(row, c.attribute), QString::fromUtf8(c.value));
        }
    }
}

TEST(DriveResources, MacroSlotsAreTheSameInEveryTable) {
    const char* const codes[30] = {"181",    "181",    "0xD90",  "0xE58",  "0xF20",  "0xFE8",  "0x10B0", "0x1178",
                                   "0x1240", "0x1308", "0x13D0", "0x1498", "0x1560", "0x1628", "0x16F0", "0x17B8",
                                   "0x1880", "0x1948", "0x1A10", "0x18D8", "0x1BA0", "0x1C68", "0x1D30", "0x1BF8",
                                   "0x1DF8", "0x1EC0", "0x1F88", "0x2050", "0x2118", "0x21E0"};
    for (const char* version : {"D2.0", "D3.0", "D4.0"}) {
        Parsed table(version);
        ASSERT_TRUE(table.ok);
        for (int n = 0; n < 30; ++n) {
            SCOPED_TRACE(std::string(version) + " Macro" + std::to_string(n));
            const pugi::xml_node slot = firstRow(table.root(), QStringLiteral("Macro%1").arg(n));
            EXPECT_EQ(attr(slot, "Name"), QStringLiteral("命令%1").arg(n));
            EXPECT_EQ(attr(slot, "Code"), codes[n]);
            EXPECT_EQ(attr(slot, "Index"), n == 0 ? QStringLiteral("181") : QString::number(n));
            EXPECT_EQ(attr(slot, "Length"), "200");
        }
    }
}

TEST(DriveResources, KeyCodeListForThePage) {
    Parsed list(QStringLiteral("Define"));
    ASSERT_TRUE(list.ok);
    ASSERT_STREQ(list.root().name(), "keyboard");
    EXPECT_EQ(attr(list.root(), "name"), "码值表");
    int rows = 0;
    QStringList tasks;
    for (pugi::xml_node key : list.root().children("key")) {
        ++rows;
        tasks << attr(key, "task");
        for (const char* a : {"name", "task", "vkCode", "scanCode", "flag", "hidCode", "value"})
            EXPECT_TRUE(key.attribute(a)) << a << " missing in row " << rows;
    }
    EXPECT_EQ(rows, 118);
    EXPECT_EQ(tasks.mid(0, 113), keyboardTasks("D2.0")) << "the D2.0 keys first, in their order";
    EXPECT_EQ(tasks.removeDuplicates(), 0);
    const pugi::xml_node a = list.root().child("key");
    EXPECT_EQ(attr(a, "name"), "A");
    EXPECT_EQ(attr(a, "vkCode"), "65");
    EXPECT_EQ(attr(a, "scanCode"), "30");
    EXPECT_EQ(attr(a, "flag"), "0");
    EXPECT_EQ(attr(a, "hidCode"), "04");
}

// One template per model, with the UsbId and Ver of its row, and default
// functions that the key table of the applier for that UsbId knows.
TEST(DriveResources, EveryTemplateParsesWithItsUsbIdAndVer) {
    struct Family {
        const char* usbId;
        const char* ver;
        const char* table;  // the table the applier for this UsbId loads
        QStringList models;
    } families[] = {
        {"QWT-GMC-V1.1.0", "M1.0", "D2.0", {"KE7364NF", "RegalTovmir", "T456", "TR450P", "TV450P", "W62"}},
        {"QWT-GKC-V1.1.1", "K2.0", "D2.0", {"TM452P"}},
        {"PZO-ZMC-V1.1.0", "M1.0", "D2.0", {"PZ374W"}},
        {"PZO-ZMC-V1.2.0", "M1.0", "D2.0", {"PZ386K"}},
        {"PZO-ZEC-V1.5.0", "K2.0", "D2.0", {"PZ287"}},
        {"BXU-ZMC-V1.2.0", "M1.0", "D2.0", {"BX836"}},
        {"258A002E", "M1.0", "D3.0", {"BX636PN"}},
        {"05ac024f", "K2.0", "D4.0", {"XJTX3641"}},
        {"05ac024f", "M1.0", "D4.0", {"XJRQ215"}},
        {"0c458075", "K2.0", "D4.0", {"Kelmar38", "Kelmar43", "Kelmar46", "Orbin"}},
        {"VDR-ZKC-V1.1.0", "K2.0", "D2.0", {"LRFW25", "LRFW259", "TM450P", "V3591", "V647s", "V648s", "V649s"}},
        {"TJN-ZKC-V1.1.0", "K2.0", "D2.0",
         {"RT516", "RT517", "RT519", "RT524", "RT525", "RT529", "VN25", "XF25", "XW50", "YBN592T", "YBN71T"}},
        {"TJN-ZKC-V1.2.0", "K2.0", "D2.0",
         {"CY814D", "CYW814D", "PN43", "PN71", "Q25", "Q43", "Q71", "ZL25", "ZL43", "ZL439", "ZL71", "ZL719"}},
        {"TJN-ZKC-V1.3.0", "K2.0", "D2.0", {"RT518"}},
        {"WFA-DKC-V1.1.0", "K2.0", "D2.0", {"RT38"}},
        {"WFA-DKC-V1.2.0", "K2.0", "D2.0", {"RT39"}},
        {"WFA-DKC-V1.3.0", "K2.0", "D2.0", {"RT57"}},
        {"GYS-ZKA-V1.0.0", "K2.0", "D2.0", {"RKGlide"}},
        {"sync", "K2.0", nullptr, {"XJSync"}},
    };
    KeyTableHandler tables;
    int models = 0;
    for (const Family& family : families) {
        device_data_handler* handler = family.table ? &tables.with(family.table) : nullptr;
        for (const QString& model : family.models) {
            SCOPED_TRACE(model.toStdString());
            ++models;
            Parsed doc(model);
            ASSERT_TRUE(doc.ok);
            const pugi::xml_node root = doc.root();
            ASSERT_STREQ(root.name(), "configuration");
            EXPECT_EQ(attr(root, "Ver"), family.ver);
            EXPECT_EQ(attr(root, "name"), "本地配置");
            const pugi::xml_node usbId = root.find_child_by_attribute("key", "name", "UsbId");
            EXPECT_EQ(attr(usbId, "value"), family.usbId);
            EXPECT_EQ(attr(usbId, "index"), "1");
            EXPECT_EQ(attr(usbId, "length"), "4");
            if (!handler) continue;
            int functions = 0;
            for (pugi::xml_node key : root.children("key")) {
                const pugi::xml_node function = key.first_child();
                if (!function) continue;
                ++functions;
                const QString task = attr(function, "task");
                EXPECT_FALSE(handler->keyCode(task).isEmpty() && handler->keyVkCode(task).isEmpty())
                    << qPrintable(task) << " is not in " << family.table;
            }
            EXPECT_GE(functions, 6);
        }
    }
    EXPECT_EQ(models, 54);
}

TEST(DriveResources, PropertyKeyboardsCarryTheirMacroSlots) {
    for (const char* model : {"TM452P", "PZ287", "LRFW25", "RT516", "ZL719", "RT518", "RT38", "RKGlide"}) {
        SCOPED_TRACE(model);
        Parsed doc(QString::fromLatin1(model));
        ASSERT_TRUE(doc.ok);
        for (int slot = 0; slot < 20; ++slot) {
            const pugi::xml_node key =
                doc.root().find_child_by_attribute("key", "name", QStringLiteral("命令%1").arg(slot).toUtf8().constData());
            EXPECT_EQ(attr(key, "index"), QString::number(181 + slot));
            EXPECT_EQ(attr(key, "length"), "200");
            EXPECT_EQ(attr(key, "task"), QStringLiteral("macro%1").arg(slot));
        }
        const pugi::xml_node perKey = doc.root().child("light").find_child_by_attribute("mode", "name", "LightUp");
        EXPECT_EQ(attr(perKey, "length"), "440");
        EXPECT_LE(std::distance(perKey.children().begin(), perKey.children().end()), 110)
            << "the per-key table holds 110 keys";
    }
}

TEST(DriveResources, SyncListHasItsSixDevices) {
    struct Entry {
        const char *name, *model, *version;
    } entries[] = {
        {"Qarven双模游戏鼠标RQ215", "RQ215", "258A002E"},
        {"QarvenDaskor无线机械键盘TX3641", "XJTX3641", "05AC024F"},
        {"QarvenNyvern4代台式机", "NDQ4", ""},
        {"QarvenTESSALY游戏笔记本", "TESSALY", "OMBREL"},
        {"QarvenPellaro显示器", "V28K41N", ""},
        {"QarvenPellaro无线游戏耳机WK738", "WK738", ""},
    };
    Parsed doc(QStringLiteral("XJSync"));
    ASSERT_TRUE(doc.ok);
    pugi::xml_node device = doc.root().child("devices").first_child();
    for (const Entry& e : entries) {
        ASSERT_TRUE(device) << "fewer than six devices";
        EXPECT_STREQ(device.name(), "device");
        EXPECT_EQ(attr(device, "name"), QString::fromUtf8(e.name));
        EXPECT_EQ(attr(device, "model"), e.model);
        EXPECT_EQ(attr(device, "version"), e.version);
        EXPECT_EQ(attr(device, "sync"), "1");
        EXPECT_EQ(attr(device, "rgb"), "ff0000");
        device = device.next_sibling();
    }
    EXPECT_FALSE(device) << "more than six devices";
}

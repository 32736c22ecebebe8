#include "keytables_generator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>

#include <functional>

namespace {

const char* const kVersions[3] = {"D2.0", "D3.0", "D4.0"};
const QString kAbsent = QStringLiteral("~");
const QString kAsLeft = QStringLiteral("^");
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const QByteArray kBom = "\xEF\xBB\xBF";

struct FunctionRow {
    QString tables;  // digits of the tables that carry the row
    QString name, task, length;
    QString code[3];  // per table; empty = no Code attribute
    QString vkCode4;
    bool mouseName = false;
    QString value;
};

struct SlotRow {
    QString name, task, code, index;
};

struct KeyRow {
    QString task[3];  // per table; empty = the table has no such row
    QString vkCode, scanCode, flag, code, value;
};

struct LayoutKey {
    int row, column;
    QString task;  // D2.0 task
};

struct Model {
    QString name, usbId, ver, archetype;
};

struct SyncDevice {
    QString name, model, version;
};

struct KeyData {
    QVector<FunctionRow> functions;
    QVector<SlotRow> macroSlots;
    QVector<KeyRow> keys, defineOnly, retired;
    QVector<LayoutKey> layout;
    QVector<Model> models;
    QVector<SyncDevice> syncDevices;
};

// ---- a small element tree, written one element a line with tab indents ----

struct Node {
    QString name;
    QVector<QPair<QString, QString>> attributes;
    QVector<Node> children;

    Node& attr(const QString& key, const QString& value) {
        attributes.append({key, value});
        return *this;
    }
    Node& add(Node child) {
        children.append(std::move(child));
        return children.last();
    }
};

Node element(const QString& name) { return Node{name, {}, {}}; }

QString escaped(const QString& text) {
    QString out;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += ch;
        }
    }
    return out;
}

QString openTag(const Node& node) {
    QString out = QLatin1Char('<') + node.name;
    for (const auto& a : node.attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escaped(a.second) +
               QLatin1Char('"');
    return out;
}

void writeNode(const Node& node, int depth, QString& out) {
    const QString indent(depth, QLatin1Char('\t'));
    out += indent + openTag(node);
    if (node.children.isEmpty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (const Node& child : node.children) writeNode(child, depth + 1, out);
    out += indent + QLatin1String("</") + node.name + QLatin1String(">\n");
}

QByteArray document(const Node& root, bool bom, bool declaration) {
    QString text;
    writeNode(root, 0, text);
    QByteArray bytes;
    if (bom) bytes += kBom;
    if (declaration) bytes += kDeclaration;
    return bytes + text.toUtf8();
}

// ---- reading the list ----

bool parseList(const QString& path, KeyData& data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n];
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('|'));
        const QString& kind = f[0];
        auto want = [&](int count) {
            if (f.size() == count) return true;
            *error = QStringLiteral("line %1: %2 fields, %3 expected").arg(n + 1).arg(f.size()).arg(count);
            return false;
        };
        // "^" copies the column to the left, "~" leaves the attribute out.
        auto column = [&](int i, const QString& left) {
            if (f[i] == kAsLeft) return left;
            return f[i] == kAbsent ? QString() : f[i];
        };
        if (kind == QLatin1String("fn")) {
            if (!want(9)) return false;
            FunctionRow row;
            row.tables = f[1];
            row.name = f[2];
            row.task = f[3];
            row.length = f[4];
            row.code[0] = column(5, QString());
            row.code[1] = column(6, row.code[0]);
            row.code[2] = column(7, row.code[1]);
            row.vkCode4 = column(8, QString());
            data.functions.append(row);
        } else if (kind == QLatin1String("mouse")) {
            if (!want(4)) return false;
            FunctionRow row;
            row.tables = QStringLiteral("234");
            row.name = f[1];
            row.task = f[2];
            row.value = f[3];
            row.mouseName = true;
            data.functions.append(row);
        } else if (kind == QLatin1String("slot")) {
            if (!want(5)) return false;
            data.macroSlots.append({f[1], f[2], f[3], f[4]});
        } else if (kind == QLatin1String("key")) {
            if (!want(9)) return false;
            KeyRow row;
            row.task[0] = f[1];
            row.task[1] = column(2, row.task[0]);
            row.task[2] = column(3, row.task[1]);
            row.vkCode = f[4];
            row.scanCode = f[5];
            row.flag = f[6];
            row.code = f[7];
            row.value = f[8] == QLatin1String("*") ? f[1] : f[8];
            data.keys.append(row);
        } else if (kind == QLatin1String("defineonly") || kind == QLatin1String("retired")) {
            if (!want(7)) return false;
            KeyRow row;
            row.task[0] = f[1];
            row.vkCode = f[2];
            row.scanCode = f[3];
            row.flag = f[4];
            row.code = f[5];
            row.value = f[6] == QLatin1String("*") ? f[1] : f[6];
            (kind == QLatin1String("retired") ? data.retired : data.defineOnly).append(row);
        } else if (kind == QLatin1String("layout")) {
            if (f.size() < 3) return want(3);
            const int row = f[1].toInt();
            for (int c = 2; c < f.size(); ++c)
                if (!f[c].isEmpty()) data.layout.append({row, c - 2, f[c]});
        } else if (kind == QLatin1String("model")) {
            if (!want(5)) return false;
            data.models.append({f[1], f[2], f[3], f[4]});
        } else if (kind == QLatin1String("syncdevice")) {
            if (!want(4)) return false;
            data.syncDevices.append({f[1], f[2], f[3]});
        } else {
            *error = QStringLiteral("line %1: unknown record %2").arg(n + 1).arg(kind);
            return false;
        }
    }
    return true;
}

// ---- key-code tables and the key-code list ----

Node keyRowElement(const KeyRow& key, int table) {
    Node node = element(QStringLiteral("key"));
    node.attr(QStringLiteral("Name"), key.task[table])
        .attr(QStringLiteral("Task"), key.task[table])
        .attr(QStringLiteral("vkCode"), key.vkCode)
        .attr(QStringLiteral("ScanCode"), key.scanCode)
        .attr(QStringLiteral("flag"), key.flag)
        .attr(QStringLiteral("Code"), key.code)
        .attr(QStringLiteral("Value"), key.value);
    return node;
}

QByteArray keyCodeTable(const KeyData& data, int table) {
    Node root = element(QStringLiteral("Driver"));
    root.attr(QStringLiteral("Name"), QStringLiteral("功能映射表"))
        .attr(QStringLiteral("Version"), QLatin1String(kVersions[table]));
    const QChar digit(QLatin1Char(char('2' + table)));
    for (const FunctionRow& row : data.functions) {
        if (!row.tables.contains(digit)) continue;
        Node& node = root.add(element(QStringLiteral("key")));
        node.attr(QStringLiteral("Name"), row.name).attr(QStringLiteral("Task"), row.task);
        if (row.mouseName) {
            node.attr(QStringLiteral("Value"), row.value);
            continue;
        }
        if (!row.code[table].isEmpty()) node.attr(QStringLiteral("Code"), row.code[table]);
        if (table == 2 && !row.vkCode4.isEmpty()) node.attr(QStringLiteral("vkCode"), row.vkCode4);
        node.attr(QStringLiteral("Length"), row.length);
    }
    for (const SlotRow& slot : data.macroSlots)
        root.add(element(QStringLiteral("key")))
            .attr(QStringLiteral("Name"), slot.name)
            .attr(QStringLiteral("Task"), slot.task)
            .attr(QStringLiteral("Code"), slot.code)
            .attr(QStringLiteral("Index"), slot.index)
            .attr(QStringLiteral("Length"), QStringLiteral("200"));
    for (const KeyRow& key : data.keys)
        if (!key.task[table].isEmpty()) root.add(keyRowElement(key, table));

    QString text;
    writeNode(root, 0, text);
    // The retired rows stay in the file as a comment just before the end tag.
    QString retired = QStringLiteral("\t<!--\n");
    for (const KeyRow& key : data.retired) writeNode(keyRowElement(key, 0), 1, retired);
    retired += QStringLiteral("\t-->\n");
    text.insert(text.lastIndexOf(QLatin1String("</Driver>")), retired);
    return kDeclaration + text.toUtf8();
}

QByteArray keyCodeList(const KeyData& data) {
    Node root = element(QStringLiteral("keyboard"));
    root.attr(QStringLiteral("name"), QStringLiteral("码值表"));
    auto add = [&](const KeyRow& key) {
        root.add(element(QStringLiteral("key")))
            .attr(QStringLiteral("name"), key.task[0])
            .attr(QStringLiteral("task"), key.task[0])
            .attr(QStringLiteral("vkCode"), key.vkCode)
            .attr(QStringLiteral("scanCode"), key.scanCode)
            .attr(QStringLiteral("flag"), key.flag)
            .attr(QStringLiteral("hidCode"), key.code)
            .attr(QStringLiteral("value"), key.value);
    };
    for (const KeyRow& key : data.keys) add(key);
    for (const KeyRow& key : data.defineOnly) add(key);
    return document(root, false, true);
}

// ---- device templates ----

Node settingKey(const QString& name, const QString& index, const QString& length,
                const QString& value) {
    Node node = element(QStringLiteral("key"));
    node.attr(QStringLiteral("name"), name);
    if (!index.isEmpty()) node.attr(QStringLiteral("index"), index);
    if (!length.isEmpty()) node.attr(QStringLiteral("length"), length);
    node.attr(QStringLiteral("value"), value);
    return node;
}

Node functionElement(const QString& type, const QString& task) {
    Node node = element(QStringLiteral("function"));
    node.attr(QStringLiteral("type"), type).attr(QStringLiteral("task"), task);
    return node;
}

// A button or key: the key record's play and route attributes, then the
// layout attributes, with its default function as the child element.
Node buttonKey(int number, const QString& value, const Node& function,
               const QVector<QPair<QString, QString>>& layout) {
    Node node = settingKey(QStringLiteral("Button%1").arg(number), QString::number(11 + number),
                           QStringLiteral("15"), value);
    for (const char* play : {"playtype", "playcount", "playdelay", "playlight", "playjitters",
                             "playvoices", "playway", "burttonroute", "dynamicrouteup",
                             "dynamicroutedown"})
        node.attr(QLatin1String(play), QStringLiteral("0"));
    for (const auto& a : layout) node.attr(a.first, a.second);
    node.add(function);
    return node;
}

Node lightKey(const QString& name, int index, const QString& length, const QString& value) {
    Node node = settingKey(name, QString::number(index), length, value);
    node.attr(QStringLiteral("default"), value)
        .attr(QStringLiteral("type"), QStringLiteral("MultiMedia"))
        .attr(QStringLiteral("isset"), QStringLiteral("0"));
    return node;
}

Node mode(int index, const QString& name, const QString& length) {
    Node node = element(QStringLiteral("mode"));
    node.attr(QStringLiteral("index"), QString::number(index))
        .attr(QStringLiteral("name"), name)
        .attr(QStringLiteral("length"), length);
    return node;
}

// A lighting zone with its own property and its mode 0 "Default", to which
// the caller adds the zone's light keys.
Node lightZone(const QString& name, const QString& index) {
    Node zone = element(name);
    zone.attr(QStringLiteral("value"), QStringLiteral("0"))
        .attr(QStringLiteral("index"), index)
        .attr(QStringLiteral("length"), QStringLiteral("1"));
    zone.add(mode(0, QStringLiteral("Default"), QStringLiteral("1")));
    return zone;
}

// light: mode 0 "Default" with the seven light keys, mode 1 "LightUp" with
// one colour per key of the layout (none for mice), mode 2 "RGB".
Node lightElement(const QVector<Node>& perKeyColours, const QString& lightMode) {
    Node light = lightZone(QStringLiteral("light"), QStringLiteral("160"));
    Node& defaults = light.children.first();
    const QString one = QStringLiteral("1");
    defaults.add(lightKey(QStringLiteral("LightSwitch"), 161, one, QStringLiteral("1")));
    defaults.add(lightKey(QStringLiteral("LightMode"), 162, one, lightMode));
    defaults.add(lightKey(QStringLiteral("LightBrightness"), 163, one, QStringLiteral("4")));
    defaults.add(lightKey(QStringLiteral("LightSpeed"), 164, one, QStringLiteral("3")));
    defaults.add(lightKey(QStringLiteral("LightDirection"), 165, one, QStringLiteral("0")));
    defaults.add(lightKey(QStringLiteral("LightRGB"), 166, QStringLiteral("3"), QStringLiteral("ff0000")));
    defaults.add(lightKey(QStringLiteral("LightColorMode"), 167, one, QStringLiteral("0")));
    Node& perKey = light.add(mode(1, QStringLiteral("LightUp"), QStringLiteral("440")));
    perKey.children = perKeyColours;
    light.add(mode(2, QStringLiteral("RGB"), QStringLiteral("1")));
    return light;
}

Node lightLeftElement() {
    Node left = lightZone(QStringLiteral("lightLeft"), QStringLiteral("170"));
    Node& defaults = left.children.first();
    defaults.add(lightKey(QStringLiteral("LightMode"), 167, QStringLiteral("1"), QStringLiteral("1")));
    defaults.add(lightKey(QStringLiteral("LightSpeed"), 168, QStringLiteral("1"), QStringLiteral("3")));
    defaults.add(lightKey(QStringLiteral("LightRGB"), 169, QStringLiteral("3"), QStringLiteral("ff0000")));
    return left;
}

const int kDpiLevels[4] = {1200, 2000, 4000, 5000};

Node dpiLevelKey(int level, const QString& index) {
    Node node = settingKey(QStringLiteral("Dpi%1").arg(level), index,
                           index.isEmpty() ? QString() : QStringLiteral("8"), QString());
    const QString dpi = QString::number(kDpiLevels[level]);
    node.attr(QStringLiteral("x"), dpi)
        .attr(QStringLiteral("y"), dpi)
        .attr(QStringLiteral("sync"), QStringLiteral("1"))
        .attr(QStringLiteral("state"), QStringLiteral("1"));
    return node;
}

Node dpiElement() {
    Node dpi = element(QStringLiteral("dpi"));
    dpi.attr(QStringLiteral("index"), QStringLiteral("171"))
        .attr(QStringLiteral("count"), QStringLiteral("4"))
        .attr(QStringLiteral("current"), QStringLiteral("0"));
    for (int level = 0; level < 4; ++level) dpi.add(dpiLevelKey(level, QString::number(172 + level)));
    return dpi;
}

Node mouseParameters() {
    Node parameters = element(QStringLiteral("parameters"));
    parameters.add(settingKey(QStringLiteral("sleep"), QStringLiteral("176"), QStringLiteral("1"), QStringLiteral("10")))
        .attr(QStringLiteral("switch"), QStringLiteral("1"))
        .attr(QStringLiteral("time"), QStringLiteral("10"));
    parameters.add(settingKey(QStringLiteral("SensorAltitude"), QStringLiteral("177"), QStringLiteral("1"), QStringLiteral("1")));
    parameters.add(settingKey(QStringLiteral("Reportrate"), QStringLiteral("178"), QStringLiteral("1"), QStringLiteral("1000")));
    parameters.add(settingKey(QStringLiteral("LineCorrection"), QStringLiteral("179"), QStringLiteral("1"), QStringLiteral("0")));
    return parameters;
}

Node keyboardParameters() {
    Node parameters = element(QStringLiteral("parameters"));
    parameters.add(element(QStringLiteral("sleep")))
        .attr(QStringLiteral("switch"), QStringLiteral("1"))
        .attr(QStringLiteral("time"), QStringLiteral("10"));
    parameters.add(element(QStringLiteral("win"))).attr(QStringLiteral("switch"), QStringLiteral("0"));
    parameters.add(element(QStringLiteral("direction"))).attr(QStringLiteral("switch"), QStringLiteral("0"));
    return parameters;
}

// Top-level keys without index that the own libraries' templates carry.
void addLibraryKeys(Node& root, bool mouse) {
    if (mouse) {
        for (int level = 0; level < 4; ++level) root.add(dpiLevelKey(level, QString()));
        root.add(settingKey(QStringLiteral("DpiCount"), QString(), QString(), QStringLiteral("4")));
        root.add(settingKey(QStringLiteral("DpiCurrent"), QString(), QString(), QStringLiteral("0")));
    }
    root.add(settingKey(QStringLiteral("LightTheme1"), QString(), QString(), QStringLiteral("1")));
    root.add(settingKey(QStringLiteral("LightBrightness"), QString(), QString(), QStringLiteral("4")));
    root.add(settingKey(QStringLiteral("LightRGB"), QString(), QString(), QStringLiteral("ff0000")));
    root.add(settingKey(QStringLiteral("LightSpeed"), QString(), QString(), QStringLiteral("3")));
    root.add(settingKey(QStringLiteral("LightTrigger"), QString(), QString(), QStringLiteral("0")));
    if (mouse) {
        root.add(settingKey(QStringLiteral("Reportrate"), QString(), QString(), QStringLiteral("1000")));
        root.add(settingKey(QStringLiteral("SensorAltitude"), QString(), QString(), QStringLiteral("1")));
        root.add(settingKey(QStringLiteral("LineCorrection"), QString(), QString(), QStringLiteral("0")));
    }
}

struct MouseButton {
    const char* value;
    const char* task;
};
const MouseButton kMouseButtons[6] = {
    {"LeftClick", "单击左键()"},  {"RightClick", "单击右键()"},  {"MiddleClick", "单击中键()"},
    {"Back", "单击后退键()"},     {"Forward", "单击前进键()"},   {"DPILoop", "DPI循环"},
};

class TemplateBuilder {
public:
    explicit TemplateBuilder(const KeyData& data) : data(data) {}

    QByteArray build(const Model& model, QString* error) const {
        Node root = element(QStringLiteral("configuration"));
        root.attr(QStringLiteral("Ver"), model.ver).attr(QStringLiteral("name"), QStringLiteral("本地配置"));
        root.add(settingKey(QStringLiteral("UsbId"), QStringLiteral("1"), QStringLiteral("4"), model.usbId));
        const QString& kind = model.archetype;
        if (kind == QLatin1String("pmouse")) {
            propertyMouse(root);
        } else if (kind == QLatin1String("pkeyboard") || kind == QLatin1String("pscreen")) {
            propertyKeyboard(root, kind == QLatin1String("pscreen"));
        } else if (kind == QLatin1String("hfd")) {
            root.add(settingKey(QStringLiteral("CurProfile"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1")));
            root.add(settingKey(QStringLiteral("Power"), QString(), QString(), QString()));
            layoutKeyboard(root, 2, false);
        } else if (kind == QLatin1String("rgbkb")) {
            addLibraryKeys(root, false);
            layoutKeyboard(root, 2, false);
        } else if (kind == QLatin1String("wmouse")) {
            addLibraryKeys(root, true);
            libraryMouse(root);
        } else if (kind == QLatin1String("sync")) {
            syncList(root);
        } else {
            *error = QStringLiteral("model %1: unknown archetype %2").arg(model.name, kind);
            return QByteArray();
        }
        // The property families' files carry a byte-order mark and a declaration.
        const bool property = kind.startsWith(QLatin1Char('p'));
        return document(root, property, property);
    }

private:
    const KeyData& data;

    QString tableTask(const QString& task2, int table) const {
        for (const KeyRow& key : data.keys)
            if (key.task[0] == task2) return key.task[table];
        return QString();
    }

    void mouseButtons(Node& root) const {
        for (int i = 0; i < 6; ++i)
            root.add(buttonKey(i, QLatin1String(kMouseButtons[i].value),
                               functionElement(QStringLiteral("MOUSE"), QString::fromUtf8(kMouseButtons[i].task)),
                               {{QStringLiteral("nc"), QString::number(i)}}));
    }

    void propertyMouse(Node& root) const {
        root.add(settingKey(QStringLiteral("FirmwareVersion"), QStringLiteral("2"), QStringLiteral("17"), QString()));
        root.add(settingKey(QStringLiteral("SN"), QStringLiteral("3"), QStringLiteral("14"), QString()));
        root.add(settingKey(QStringLiteral("CurProfile"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1")));
        root.add(settingKey(QStringLiteral("CountProfile"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("1")));
        root.add(settingKey(QStringLiteral("Electricity"), QStringLiteral("7"), QStringLiteral("2"), QString()));
        root.add(settingKey(QStringLiteral("ResetFlg"), QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("0")));
        root.add(settingKey(QStringLiteral("Route"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("0")));
        root.add(settingKey(QStringLiteral("FullSpeed"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("0")));
        mouseButtons(root);
        root.add(lightElement({}, QStringLiteral("1")));
        root.add(dpiElement());
        root.add(mouseParameters());
    }

    void libraryMouse(Node& root) const {
        mouseButtons(root);
        root.add(lightElement({}, QStringLiteral("2")));
        root.add(dpiElement());
    }

    void propertyKeyboard(Node& root, bool screen) const {
        root.add(settingKey(QStringLiteral("FirmwareVersion"), QStringLiteral("2"), QStringLiteral("17"), QString()));
        root.add(settingKey(QStringLiteral("SN"), QStringLiteral("3"), QStringLiteral("14"), QString()));
        root.add(settingKey(QStringLiteral("CurProfile"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1")));
        root.add(settingKey(QStringLiteral("GlobalLed"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("1")));
        if (screen) {
            root.add(settingKey(QStringLiteral("GlobalPerformance"), QStringLiteral("7"), QStringLiteral("10"), QString()));
            root.add(settingKey(QStringLiteral("GlobalKnob"), QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("0")));
        } else {
            root.add(settingKey(QStringLiteral("Electricity"), QStringLiteral("7"), QStringLiteral("2"), QString()));
            root.add(settingKey(QStringLiteral("Hibernate"), QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("0")));
        }
        root.add(settingKey(QStringLiteral("MoveLightSwitch"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("0")));
        if (screen)
            root.add(settingKey(QStringLiteral("GlobalScreen"), QStringLiteral("10"), QStringLiteral("16"), QStringLiteral("-1")));
        layoutKeyboard(root, 0, true);
        for (int slot = 0; slot < 20; ++slot)
            root.add(settingKey(QStringLiteral("命令%1").arg(slot), QString::number(181 + slot),
                                QStringLiteral("200"), QString()))
                .attr(QStringLiteral("task"), QStringLiteral("macro%1").arg(slot));
    }

    // Keys of the layout with their default functions in the given table's
    // task names, the light with one colour per key, and for the property
    // families the second light zone and the plain parameters.
    void layoutKeyboard(Node& root, int table, bool property) const {
        QVector<Node> colours;
        for (int nc = 0; nc < data.layout.size(); ++nc) {
            const LayoutKey& key = data.layout[nc];
            const QString task = tableTask(key.task, table);
            const QString rc = QString::number(key.row * 21 + key.column);
            root.add(buttonKey(nc, task, functionElement(QStringLiteral("KEYBOARD"), task),
                               {{QStringLiteral("rc"), rc},
                                {QStringLiteral("r"), QString::number(key.row)},
                                {QStringLiteral("c"), QString::number(key.column)},
                                {QStringLiteral("nc"), QString::number(nc)},
                                {QStringLiteral("fn"), QStringLiteral("0")},
                                {QStringLiteral("isset"), QStringLiteral("0")},
                                {QStringLiteral("on"), QStringLiteral("1")}}));
            Node colour = element(QStringLiteral("key"));
            colour.attr(QStringLiteral("name"), task)
                .attr(QStringLiteral("rc"), rc)
                .attr(QStringLiteral("rgb"), QStringLiteral("ff0000"));
            colours.append(colour);
        }
        root.add(lightElement(colours, QStringLiteral("1")));
        if (property) {
            root.add(lightLeftElement());
            root.add(keyboardParameters());
        }
    }

    void syncList(Node& root) const {
        Node& devices = root.add(element(QStringLiteral("devices")));
        for (const SyncDevice& device : data.syncDevices)
            devices.add(element(QStringLiteral("device")))
                .attr(QStringLiteral("name"), device.name)
                .attr(QStringLiteral("model"), device.model)
                .attr(QStringLiteral("version"), device.version)
                .attr(QStringLiteral("sync"), QStringLiteral("1"))
                .attr(QStringLiteral("rgb"), QStringLiteral("ff0000"));
    }
};

QByteArray resourceList(const QStringList& names) {
    QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n\t<qresource prefix=\"/\">\n";
    for (const QString& name : names) qrc += "\t\t<file>drive/" + name.toUtf8() + "</file>\n";
    return qrc + "\t</qresource>\n</RCC>\n";
}

}  // namespace

QMap<QString, QByteArray> generateDriveFiles(const QString& sourcePath, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    KeyData data;
    if (!parseList(sourcePath, data, error)) return {};
    QMap<QString, QByteArray> files;
    QStringList names;
    auto put = [&](const QString& name, const QByteArray& bytes) {
        files.insert(QStringLiteral("drive/") + name, bytes);
        names.append(name);
    };
    for (int table = 0; table < 3; ++table) put(QLatin1String(kVersions[table]), keyCodeTable(data, table));
    put(QStringLiteral("Define"), keyCodeList(data));
    const TemplateBuilder builder(data);
    for (const Model& model : data.models) {
        const QByteArray bytes = builder.build(model, error);
        if (bytes.isEmpty()) return {};
        put(model.name, bytes);
    }
    files.insert(QStringLiteral("drive.qrc"), resourceList(names));
    return files;
}

bool writeDriveFiles(const QMap<QString, QByteArray>& files, const QString& resourcesDir,
                     QString* error) {
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(resourcesDir).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(it.value()) != it.value().size()) {
            if (error) *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

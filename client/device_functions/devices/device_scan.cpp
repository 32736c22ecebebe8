#include "device_functions/devices/device_scan.h"

#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/ms_handler.h"
#include "platform/sleep.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Guards auxiliaryFlag and keeps scans one at a time. Process-wide, since the
// flag is: a scan through any DeviceFunctions waits for a running one.
QMutex scanLock;
bool auxiliaryFlag = false;

// A device path pattern: a text, or two texts joined by ".*", the first
// anywhere in the path and the second anywhere after it, letter case as
// written. Qt compiles a regular expression to machine code on its first
// match, and these, kept for the program's life, held half a megabyte of
// executable pages in the idle program: two plain searches find the same.
class PathPattern {
public:
    explicit PathPattern(const char* text)
    {
        const QString all = QString::fromLatin1(text);
        const int gap = all.indexOf(QLatin1String(".*"));
        first_ = gap < 0 ? all : all.left(gap);
        then_ = gap < 0 ? QString() : all.mid(gap + 2);
    }
    bool matches(const QString& path) const
    {
        const int at = path.indexOf(first_);
        return at >= 0 && (then_.isEmpty() || path.indexOf(then_, at + first_.size()) >= 0);
    }

private:
    QString first_;
    QString then_;
};

struct DevicePatterns {
    PathPattern keyboard{"vid_05ac&pid_024f.*&mi_01"};
    PathPattern mouse{"vid_258a&pid_002e.*&mi_01"};
    PathPattern keyboard8075{"vid_0c45&pid_8075.*&mi_00"};
    std::vector<PathPattern> family;
    PathPattern auxiliary2002{"vid_248a&pid_2002&mi_00&col03"};
    PathPattern auxiliary2001{"vid_248a&pid_2001.*&col03"};
    QStringList exclusions{"CORVANEVD",         "VID_258A&PID_0012", "VID_258A&PID_0013",
                           "VID_258A&PID_0014", "VID_258A&PID_0015", "VID_258A&PID_0016",
                           "VID_258A&PID_0017", "VID_258A&PID_001A", "VID_258A&PID_0090"};
    // The one pattern that reads parts of the path; used only for a device
    // that no rule above takes.
    QRegularExpression collection{"vid_([^&#]*)&pid_([^&#]*).*&col([^&#]*)"};

    DevicePatterns()
    {
        static const char* const familyPatterns[] = {
            "vid_258a&pid_001a.*&col02", "vid_258a&pid_0013.*&col02", "vid_258a&pid_0014.*&col02",
            "vid_258a&pid_0090.*&col02", "vid_248a&pid_5b49.*&col01", "vid_4c4a&pid_4255.*&col02",
            "vid_248a&pid_2001.*&col02", "vid_248a&pid_2002.*&col02", "vid_248a&pid_1001.*&col02",
            "vid_258a&pid_0012.*&col02", "vid_05ac&pid_024f.*&col02", "vid_276d&pid_2238.*&col02",
            "vid_276d&pid_2239.*&col02", "vid_276d&pid_223a.*&col02", "vid_276d&pid_223b.*&col02",
            "vid_093f&pid_2457.*&col02", "vid_276d&pid_2242.*&col02", "vid_276d&pid_2243.*&col02",
            "vid_276d&pid_2244.*&col02", "vid_276d&pid_2245.*&col02", "vid_1956&pid_3010.*&col02",
            "vid_1956&pid_3016.*&col02", "vid_1956&pid_3025.*&col02", "vid_1956&pid_3023.*&col02",
            "vid_1956&pid_3029.*&col02", "vid_1956&pid_3027.*&col02", "vid_1956&pid_3008.*&col02",
            "vid_1956&pid_3019.*&col02", "vid_1956&pid_3020.*&col02", "vid_1956&pid_3014.*&col02",
            "vid_1956&pid_3012.*&col02", "vid_276d&pid_224b.*&col02", "vid_276d&pid_224c.*&col02",
            "vid_276d&pid_224d.*&col02", "vid_276d&pid_224e.*&col02", "vid_1c4f&pid_ee88.*&col02",
            "vid_276d&pid_2250.*&col02", "vid_1956&pid_3095.*&col02", "vid_1956&pid_3097.*&col02",
            "vid_276d&pid_6000.*&col02", "vid_1956&pid_3099.*&col02", "vid_1956&pid_3100.*&col02",
            "vid_1956&pid_3101.*&col02", "vid_1956&pid_3102.*&col02", "vid_1956&pid_3130.*&col02",
            "vid_1956&pid_3132.*&col02", "vid_1956&pid_3133.*&col02", "vid_1956&pid_3127.*&col02",
            "vid_1956&pid_3129.*&col02", "vid_1956&pid_3091.*&col02", "vid_1956&pid_3093.*&col02",
            "vid_1956&pid_3131.*&col02",
        };
        for (const char* pattern : familyPatterns)
            family.emplace_back(pattern);
    }
};

const DevicePatterns& patterns()
{
    static const DevicePatterns compiled;
    return compiled;
}

bool matches(const PathPattern& pattern, const QString& path) { return pattern.matches(path); }

bool matchesAny(const std::vector<PathPattern>& patterns, const QString& path)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const PathPattern& pattern) { return pattern.matches(path); });
}

void file(DeviceMap& map, const QString& key, const QJsonObject& record)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            it = map.erase(it);
        else
            ++it;
    }
    map.insert(key, record);
}

QJsonObject familyRecord(const DeviceTable& table, int i, const QString& path)
{
    const QString bluetooth = table.bluetoothVersion(i);
    bool isNumber = false;
    const double number = bluetooth.toDouble(&isNumber);
    return QJsonObject{
        {"BluetoothVersion", isNumber && number != 0 ? bluetooth : QString()},
        {"DevicePath", path},
        {"Sn", table.serial(i)},
        {"Version", table.firmwareId(i)},
        {"ProfileCount", QString::number(kFamilyProfileCount)},
        {"Battery", QString::number(table.battery(i))},
        {"ConnectStatus", QString::number(table.connectStatus(i))},
        {"LastVersionNum", table.lastVersion(i)},
    };
}

// The upper-case vendor and product digits of the last collection match;
// false when the path names no collection or an empty collection number.
bool collectionId(const QString& path, QString* id)
{
    QRegularExpressionMatchIterator it = patterns().collection.globalMatch(path);
    QRegularExpressionMatch last;
    while (it.hasNext())
        last = it.next();
    if (!last.hasMatch() || last.captured(3).isEmpty())
        return false;
    *id = (last.captured(1) + last.captured(2)).toUpper();
    return true;
}

}  // namespace

DeviceMap scanDeviceTable(const DeviceTable& table, const std::function<bool()>& initKeyboard,
                          const std::function<bool()>& initMouse)
{
    const DevicePatterns& p = patterns();
    DeviceMap result;
    for (int i = 0; i < table.count(); ++i) {
        const QString path = table.devicePath(i);
        auto special = [&](const char* version) {
            file(result, version, QJsonObject{{"DevicePath", path}, {"Version", version}});
        };
        if (matches(p.keyboard, path) && initKeyboard && initKeyboard()) {
            special("05AC024F");
            continue;
        }
        if (matches(p.mouse, path) && initMouse && initMouse()) {
            special("258A002E");
            continue;
        }
        if (matches(p.keyboard8075, path)) {
            special("0c458075");
            continue;
        }
        // A family device is known by the firmware id it reports. An entry
        // without one (another collection of a device that the library does
        // not speak to, such as the RGB keyboard's second vendor collection
        // when its own library cannot open it) would be filed under an empty
        // key that nothing configures: it goes on to the later rules instead.
        if (matchesAny(p.family, path) && !table.firmwareId(i).isEmpty()) {
            const QJsonObject record = familyRecord(table, i, path);
            const QString version = record.value("Version").toString();
            file(result, version, record);
            if (version == "BXU-ZDC-V1.2.0")
                auxiliaryFlag = true;
            continue;
        }
        if (matches(p.auxiliary2002, path) && auxiliaryFlag)
            continue;
        if (matches(p.auxiliary2001, path))
            continue;
        const QString upper = path.toUpper();
        if (std::any_of(p.exclusions.begin(), p.exclusions.end(),
                        [&](const QString& exclusion) { return upper.contains(exclusion); }))
            continue;
        QString id;
        if (collectionId(path, &id))
            file(result, id, QJsonObject{{"DevicePath", path}, {"Version", id}});
    }
    return result;
}

bool auxiliaryInterfaceFlag()
{
    QMutexLocker lock(&scanLock);
    return auxiliaryFlag;
}

void resetAuxiliaryInterfaceFlag() { setAuxiliaryInterfaceFlag(false); }

void setAuxiliaryInterfaceFlag(bool on)
{
    QMutexLocker lock(&scanLock);
    auxiliaryFlag = on;
}

DeviceMap DeviceFunctions::scanDevices()
{
    QMutexLocker lock(&scanLock);
    rvl::sleepMs(1000);
    const DeviceTable table = dcDevices();
    kb_handler* keyboardBinding = keyboard();
    ms_handler* mouseBinding = mouse();
    return scanDeviceTable(
        table, [keyboardBinding] { return keyboardBinding && keyboardBinding->initKeyboard(); },
        [mouseBinding] { return mouseBinding && mouseBinding->initMouse(); });
}

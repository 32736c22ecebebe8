#pragma once
// Drives the simulated device access library of the application folder from a
// test: writes the scenario it serves, reloads it, makes calls fail and reads
// its call log back as short texts "<entry> <index> <length> <bytes>".
#include "device_functions/devices/devices_handler.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

class SimulatedTarnlink {
public:
    // The interface path of the one simulated property device.
    static constexpr const char* kDevicePath = "\\\\?\\hid#vid_248a&pid_2002&mi_00&col02#8&1b2c3d&0&0001";

    SimulatedTarnlink()
    {
        devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
        // The binding opened (or will open) the same file; dlopen hands back
        // the one loaded copy, so these controls act on the library the
        // program calls.
        library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW);
        if (!library)
            return;
        reload = reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload"));
        fail = reinterpret_cast<rvlsim_failFn>(dlsym(library, "rvlsim_fail"));
        logCount = reinterpret_cast<rvlsim_log_countFn>(dlsym(library, "rvlsim_log_count"));
        logLine = reinterpret_cast<rvlsim_log_lineFn>(dlsym(library, "rvlsim_log_line"));
        transferImage = reinterpret_cast<rvlsim_transfer_imageFn>(dlsym(library, "rvlsim_transfer_image"));
    }
    ~SimulatedTarnlink()
    {
        if (library)
            dlclose(library);
    }

    bool ready() const { return reload && fail && logCount && logLine && transferImage; }

    // Serves one device whose properties read as presets (index -> hex bytes)
    // until they are written; forgets earlier writes, failures and calls.
    void serve(const std::map<int, std::string>& presets, const char* firmware = "TJN-ZKC-V1.2.0-01")
    {
        QJsonObject properties;
        for (const auto& preset : presets)
            properties.insert(QString::number(preset.first), QString::fromStdString(preset.second));
        const QJsonObject device{{"path", kDevicePath}, {"firmware", firmware}, {"properties", properties}};
        const QString file = folder.filePath(QStringLiteral("devices.json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(QJsonObject{{"devices", QJsonArray{device}}}).toJson());
        out.close();
        setenv("RAVELIN_DEVICES", file.toUtf8().constData(), 1);
        ASSERT_EQ(reload(), 1) << "the simulated library did not take the scenario";
    }

    // The calls since the last serve(), one short text each.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> texts;
        const int count = logCount();
        for (int i = 0; i < count; ++i) {
            std::vector<char> line(logLine(i, nullptr, 0) + 1);
            logLine(i, line.data(), static_cast<int>(line.size()));
            texts.push_back(callText(QByteArray(line.data())));
        }
        return texts;
    }

    // A journal or call-log line as "<entry> <index> <length> <bytes>"
    // (Reset: "<entry> <mode> <argument>"); fields a call lacks are left out.
    // A record of length 0 shows the byte 0 it carries in brackets:
    // "dcWriteStartTr 2 0 [81]".
    static std::string callText(const QByteArray& jsonLine)
    {
        const QJsonObject call = QJsonDocument::fromJson(jsonLine).object();
        std::string text = call.value("entry").toString().toStdString();
        for (const char* field : {"index", "length", "mode", "argument"}) {
            if (call.contains(field))
                text += " " + std::to_string(call.value(field).toInt());
        }
        if (call.contains("data"))
            text += " " + call.value("data").toString().toStdString();
        if (call.contains("firstByte"))
            text += "[" + QByteArray(1, char(call.value("firstByte").toInt())).toHex().toStdString() + "]";
        return text;
    }

    // The image the device took in its newest block transfer under the start
    // record (index, byte 0), as lower-case hex; "none" when it took none.
    std::string image(int index, int firstByte) const
    {
        const int length = transferImage(kDevicePath, index, firstByte, nullptr, 0);
        if (length < 0)
            return "none";
        QByteArray bytes(length, '\0');
        transferImage(kDevicePath, index, firstByte, reinterpret_cast<unsigned char*>(bytes.data()), length);
        return bytes.toHex().toStdString();
    }

    rvlsim_failFn fail = nullptr;

private:
    void* library = nullptr;
    QTemporaryDir folder;
    rvlsim_reloadFn reload = nullptr;
    rvlsim_log_countFn logCount = nullptr;
    rvlsim_log_lineFn logLine = nullptr;
    rvlsim_transfer_imageFn transferImage = nullptr;
};

#pragma once
// The simulated device library of the application folder, as the targets
// drive it: the controls they use and its call log. dlopen hands back the
// copy the binding loaded, so these act on the library the program calls.
#include "fuzz_support.h"

#include "platform/scenario.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <dlfcn.h>

#include <cstdlib>

namespace rvlfuzz {

class SimulatedLibrary {
public:
    // Ends the run when the library or a control is missing.
    SimulatedLibrary()
    {
        void* library = dlopen(RAVELIN_APP_DIR "/libTarnlink.so", RTLD_NOW);
        if (library) {
            reload = reinterpret_cast<rvlsim_reloadFn>(dlsym(library, "rvlsim_reload"));
            rom = reinterpret_cast<rvlsim_romFn>(dlsym(library, "rvlsim_rom"));
            logCount = reinterpret_cast<rvlsim_log_countFn>(dlsym(library, "rvlsim_log_count"));
            logLine = reinterpret_cast<rvlsim_log_lineFn>(dlsym(library, "rvlsim_log_line"));
        }
        if (!reload || !rom || !logCount || !logLine)
            fail(__FILE__, __LINE__, QStringLiteral("the simulated library of " RAVELIN_APP_DIR " is missing"));
    }

    // Points RAVELIN_DEVICES at a scenario file in the scratch folder that
    // holds one device at path, with members the further members of its
    // object (JSON text, or none), and has the library serve it.
    void serveOne(const char* path, const char* members = nullptr)
    {
        const QString scenario = scratchFolder() + QStringLiteral("/devices.json");
        QByteArray device = "{\"path\":\"" + QByteArray(path).replace("\\", "\\\\") + '"';
        if (members)
            device += ',' + QByteArray(members);
        const QByteArray text = "{\"devices\":[" + device + "}]}";
        QFile file(scenario);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            fail(__FILE__, __LINE__, "cannot write " + scenario);
        file.close();
        setenv(rvl::kScenarioVariableName, scenario.toLocal8Bit().constData(), 1);
        if (reload() != 1)
            fail(__FILE__, __LINE__, QStringLiteral("the simulated library does not serve the scenario"));
    }

    // The calls since the last reload, one JSON object each.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> lines;
        for (int i = 0, n = logCount(); i < n; ++i) {
            QByteArray line(logLine(i, nullptr, 0) + 1, '\0');
            line.resize(logLine(i, line.data(), line.size()));
            lines << QJsonDocument::fromJson(line).object();
        }
        return lines;
    }

    rvlsim_reloadFn reload = nullptr;
    rvlsim_romFn rom = nullptr;
    rvlsim_log_countFn logCount = nullptr;
    rvlsim_log_lineFn logLine = nullptr;
};

}  // namespace rvlfuzz

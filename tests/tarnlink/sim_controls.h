#pragma once
// Test access to the simulated device access library: opens one build of it
// (the same loaded copy the binding uses when the path is the same), resolves
// its controls and entries, and writes scenario files.
#include "platform/tarnlink/tarnlink.h"
#include "platform/scenario.h"
#include "platform/tarnlink/tarnlink_sim.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace simtest {

inline QString appFolder() { return QStringLiteral(RAVELIN_APP_DIR); }
// Builds that lack half of the entries the program calls each (see
// platform/tarnlink/CMakeLists.txt for which).
inline QString partialFolder(char half)
{
    return QStringLiteral(RAVELIN_BINARY_DIR "/testlibs/partial-") + QLatin1Char(half);
}

class SimLibrary {
public:
    explicit SimLibrary(const QString& folder)
    {
        const std::string file = (folder + QStringLiteral("/libTarnlink.so")).toStdString();
        handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            ADD_FAILURE() << "cannot open " << file << ": " << dlerror();
            return;
        }
        reload = entry<rvlsim_reloadFn>("rvlsim_reload");
        fail = entry<rvlsim_failFn>("rvlsim_fail");
        overlapProbe = entry<rvlsim_overlap_probeFn>("rvlsim_overlap_probe");
        overlaps = entry<rvlsim_overlapsFn>("rvlsim_overlaps");
        scribble = entry<rvlsim_scribbleFn>("rvlsim_scribble");
        logCount = entry<rvlsim_log_countFn>("rvlsim_log_count");
        logLine = entry<rvlsim_log_lineFn>("rvlsim_log_line");
        logClear = entry<rvlsim_log_clearFn>("rvlsim_log_clear");
        transferImage = entry<rvlsim_transfer_imageFn>("rvlsim_transfer_image");
        rom = entry<rvlsim_romFn>("rvlsim_rom");
    }
    ~SimLibrary()
    {
        if (handle_)
            dlclose(handle_);
    }
    SimLibrary(const SimLibrary&) = delete;
    SimLibrary& operator=(const SimLibrary&) = delete;

    bool ok() const { return handle_ != nullptr; }

    template <typename F>
    F entry(const char* name) const
    {
        return handle_ ? reinterpret_cast<F>(dlsym(handle_, name)) : nullptr;
    }

    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        for (int i = 0, n = logCount(); i < n; ++i) {
            std::string line(size_t(logLine(i, nullptr, 0)) + 1, '\0');
            line.resize(size_t(logLine(i, &line[0], int(line.size()))));
            lines.push_back(line);
        }
        return lines;
    }
    // Log lines of one entry.
    std::vector<std::string> calls(const std::string& name) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log())
            if (line.rfind("{\"entry\":\"" + name + "\"", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    rvlsim_reloadFn reload = nullptr;
    rvlsim_failFn fail = nullptr;
    rvlsim_overlap_probeFn overlapProbe = nullptr;
    rvlsim_overlapsFn overlaps = nullptr;
    rvlsim_scribbleFn scribble = nullptr;
    rvlsim_log_countFn logCount = nullptr;
    rvlsim_log_lineFn logLine = nullptr;
    rvlsim_log_clearFn logClear = nullptr;
    rvlsim_transfer_imageFn transferImage = nullptr;
    rvlsim_romFn rom = nullptr;

private:
    void* handle_ = nullptr;
};

// Points RAVELIN_DEVICES at a file holding text while it lives.
class ScopedScenario {
public:
    explicit ScopedScenario(const QByteArray& text) : path_(dir_.filePath(QStringLiteral("devices.json")))
    {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            ADD_FAILURE() << "cannot write " << path_.toStdString();
        file.close();
        setenv(rvl::kScenarioVariableName, path_.toLocal8Bit().constData(), 1);
    }
    ~ScopedScenario() { unsetenv(rvl::kScenarioVariableName); }
    QString path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// A scenario text with one device per path (no further fields).
inline QByteArray devicesAt(const std::vector<std::string>& paths)
{
    QByteArray text = "{\"devices\":[";
    for (size_t i = 0; i < paths.size(); ++i) {
        QByteArray escaped = QByteArray::fromStdString(paths[i]).replace("\\", "\\\\");
        text += (i ? "," : "") + QByteArray("{\"path\":\"") + escaped + "\"}";
    }
    return text + "]}";
}

}  // namespace simtest

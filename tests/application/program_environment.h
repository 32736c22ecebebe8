#pragma once
// A run of the real program (or of the start-up benchmark's bare view) that
// touches nothing of the user's: its home, cache, settings, data and runtime
// folders lie under a folder of the caller's, the runtime folder private as a
// session's is, and the screen headless.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpServer>

inline QProcessEnvironment programEnvironment(const QString& folder)
{
    const QDir dir(folder);
    for (const char* sub : {"home", "cache", "config", "data", "run"})
        dir.mkpath(sub);
    QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    return env;
}

// A local port that was free a moment ago, for the browser's debugging port;
// 0 when none could be had.
inline quint16 freeLocalPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

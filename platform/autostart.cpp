#include "platform/autostart.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace rvl {

QString autostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/RVLSetup.desktop";
}

QString desktopExecValue(const QString& programPath)
{
    // Inside double quotes the Exec rules escape " ` $ and \ with a backslash;
    // the value as a whole is a desktop-entry string, which escapes every
    // backslash once more. "%" would start a field code.
    QString quoted;
    for (QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted.replace("\\", "\\\\");
    return '"' + quoted + '"';
}

bool setAutoRun(bool on, const QString& programPath)
{
    if (programPath.contains('\n') || programPath.contains('\r'))
        return false;
    const QString path = autostartEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QString text = "[Desktop Entry]\nType=Application\nName=RVLSetup\n";
    if (on)
        text += "Exec=" + desktopExecValue(programPath) + "\nX-GNOME-Autostart-enabled=true\n";
    else
        text += "Exec=\nHidden=true\nX-GNOME-Autostart-enabled=false\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

}  // namespace rvl

#pragma once
// Automatic start with the desktop session. The program's Run value becomes an
// XDG autostart entry "RVLSetup.desktop" in the user's autostart folder: on
// writes the program's path into it, off keeps the entry but empties and
// disables it, as the Run value stays with an empty text.
#include <QString>

namespace rvl {

// <XDG config folder>/autostart/RVLSetup.desktop
QString autostartEntryPath();

// Writes the entry; false when the folder or the file cannot be written or the
// path cannot be put into a desktop entry (a line break).
bool setAutoRun(bool on, const QString& programPath);

// The Exec value that starts programPath with no arguments, quoted and escaped
// as desktop entries require.
QString desktopExecValue(const QString& programPath);

}  // namespace rvl

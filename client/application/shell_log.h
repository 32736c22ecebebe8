#pragma once
// The application shell's log lines ("Application Info: ...", "Application
// Error: ..."): each goes into the log ring and to Qt's message output.
#include <QString>

void logLine(const QString& text);

#pragma once
// The whole life of the program's process: start-up, the event loop and the
// shut-down in order (every view gone before the browser client and its
// profile hooks, those before the application), and the restart after a first run.
#include "application/startup_state.h"

int runApplication(int argc, char** argv);

// Starts appFolderPrefix + brandName again. Not elevated: a browser program
// must not run as root, and device access comes from the udev rule.
void relaunchProgram();

// After the shut-down: a first run that the page ended ("FirstStart") and no
// signal cut short waits 2000 ms and starts the program again; true when it
// did. Every other ending (the tray's "Exit", an update, a signal) stays ended.
bool restartAfterFirstRun(bool endedBySignal);

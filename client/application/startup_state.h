#pragma once
// Process-wide values set up at start-up; they live for the whole process.
#include <QString>

// The brand text: the browser's user agent and the program file started again
// after a first run.
extern const QString brandName;
// True when the browser cache folder did not exist at start-up.
extern bool firstStartFlag;
// Set when the page ended a first run ("FirstStart"): the one ending that the
// program follows with a start of its own.
extern bool firstRunEndedByPage;
// The application folder (forward slashes) followed by "/"; set before the
// event loop runs.
extern QString appFolderPrefix;

// <user's cache folder>/rvl: the browser's cache, whose absence at start-up
// makes a first run. The temporary folder would be shared by every user and
// emptied at boot.
QString browserCachePath();
// <user's data folder of the program>/browser: the page's local storage and
// cookies, which must outlive the cache folder that users and cleaners empty.
QString browserStoragePath();

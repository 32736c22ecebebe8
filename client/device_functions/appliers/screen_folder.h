#pragma once
// Where the screen images of keyboards with a screen live: the "screen"
// folder of the application folder. The page names files there; a name is
// only taken when it stays inside that folder.
#include <QString>

// <application folder>/screen, or the folder a test set.
QString screenFolder();
// Replaces the screen folder (tests); an empty text puts the default back.
void setScreenFolder(const QString& folder);

// A name the page may use for a file of the screen folder: a plain file name
// (common/plain_file_name.h) that also holds no quotes, blanks or the
// converter's parameter characters.
bool isPlainScreenFileName(const QString& name);

// The path of the file that an element's value names relative to the
// application folder ("screen/<plain name>"); the empty text for every other
// value, which the callers treat as a file that cannot be opened.
QString screenFilePath(const QString& value);

// The converted image that the image converter leaves for the upload.
QString convertedScreenImagePath();

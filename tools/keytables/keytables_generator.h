#pragma once
// Turns the key data list (tools/keytables/keytables.txt) into the files of
// the ":/drive/" resources: the key-code tables D2.0, D3.0 and D4.0, the
// page's key-code list Define, one device template per model and drive.qrc.
#include <QMap>
#include <QString>

// File name (relative to the resources folder) -> file bytes. Empty when the
// list cannot be read or holds a malformed record; error then says which.
QMap<QString, QByteArray> generateDriveFiles(const QString& sourcePath, QString* error);

// Writes the generated files below resourcesDir. False on the first failure.
bool writeDriveFiles(const QMap<QString, QByteArray>& files, const QString& resourcesDir,
                     QString* error);

#pragma once
// Writes theme packages in the layout the program reads: header, directory,
// data, directory and data scrambled with the inverse of the reader's step.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct ThemePackageSource {
    QString name;  // record name, e.g. "theme/Halvard/client.html"
    QByteArray data;
};

// The package bytes for the records, in order, data laid out after the
// directory in record order.
QByteArray buildThemePackage(const QVector<ThemePackageSource>& records, quint8 mode, quint8 key);

// Every file under folder (sorted, recursive), named baseName + "/" + its
// path relative to folder; paths listed in `exclude` (relative) are left out.
QVector<ThemePackageSource> collectFolder(const QString& folder, const QString& baseName,
                                          const QStringList& exclude = QStringList());

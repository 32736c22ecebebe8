#include "application/startup_state.h"

#include <QStandardPaths>

const QString brandName = QStringLiteral("Halvard");
bool firstStartFlag = false;
bool firstRunEndedByPage = false;
QString appFolderPrefix;

QString browserCachePath() { return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/rvl"; }

QString browserStoragePath() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/browser"; }

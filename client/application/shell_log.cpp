#include "application/shell_log.h"

#include "common/log_ring.h"

#include <QByteArray>

void logLine(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    logPrintf("%s\n", bytes.constData());
    qInfo("%s", bytes.constData());
}

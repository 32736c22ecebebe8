#include "device_functions/appliers/property_applier_performance.h"

#include "device_functions/keys/key_function_encoder.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

QStringList floatToHexPair(float x)
{
    // Figures that are no finite number (an "inf" from the page) have no
    // bytes to show; they go out like the figure 0.
    if (x == 0.0f || !std::isfinite(x))
        return {QStringLiteral("0x00"), QStringLiteral("0x00")};
    // Whole hundredths, clamped so that absurd figures cannot overflow.
    const double limit = 9.0e15;
    double scaled = std::round(static_cast<double>(x) * 100.0);
    if (scaled > limit)
        scaled = limit;
    if (scaled < -limit)
        scaled = -limit;
    const qint64 hundredths = static_cast<qint64>(scaled);
    const qint64 integer = hundredths / 100;
    const qint64 fraction = hundredths % 100;
    return {hexItem(fraction), hexItem(integer), QStringLiteral("0x00"),
            QStringLiteral("0x00")};
}

QString performancePayload(const QString& value)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return QString();
    const QJsonArray figures = document.array();
    QStringList items;
    for (int i = 0; i < 5; ++i) {
        float figure = figures.at(i).toString().toFloat();
        if (i == 1)
            figure /= 1000.0f;
        const QStringList pair = floatToHexPair(figure);
        items << pair.at(0) << pair.at(1);
    }
    return items.join(QLatin1Char(','));
}

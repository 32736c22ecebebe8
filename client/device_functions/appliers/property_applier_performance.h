#pragma once
// The performance packet of keyboards with a screen: five figures from the
// page, each sent as a fraction byte (hundredths) and an integer byte.
#include <QString>
#include <QStringList>

// Fraction item, integer item, "0x00", "0x00" for a figure; only
// "0x00", "0x00" for the figure 0. The fraction is rounded to the nearest
// hundredth: single precision turns 3.6 into 3.5999999, and truncating that
// would show the user 3.59.
QStringList floatToHexPair(float x);

// The ten items for a JSON array of five figure texts (figure 1 is given in
// thousandths); the empty text when value is not a JSON array.
QString performancePayload(const QString& value);

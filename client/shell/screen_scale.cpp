#include "shell/screen_scale.h"

float dpiStepFor(double logicalDotsPerInch)
{
    // The ratio is held as a float and compared with the double constants:
    // near a boundary the float's rounding decides the step.
    const float r = float(logicalDotsPerInch / 96);
    if (r < 1.1)
        return 1.0f;
    if (r < 1.4)
        return 1.25f;
    if (r < 1.6)
        return 1.5f;
    if (r < 1.8)
        return 1.75f;
    return 2.0f;
}

float screenFactorFor(int desktopHeight) { return float(desktopHeight) / 1080; }

QSize mainWindowSizeFor(float dpiStep, const QSize& available)
{
    QSize size(int(1200 * dpiStep), int(800 * dpiStep));
    if (available.width() > 0 && available.height() > 0)
        size = size.boundedTo(available);
    return size;
}

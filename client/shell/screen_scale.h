#pragma once
// The main window's scale rules: its size follows the screen's DPI step, the
// browser's zoom and the pop-up sizes follow the desktop height.
#include <QSize>

// logicalDotsPerInch / 96 below 1.1 gives 1, below 1.4 1.25, below 1.6 1.5,
// below 1.8 1.75, else 2.
float dpiStepFor(double logicalDotsPerInch);
// desktop height / 1080.
float screenFactorFor(int desktopHeight);
// 1200 x 800 times the DPI step, fractions cut off, within the screen's
// available size (when it has one), so that no part of the page lies off the
// screen where it cannot be reached.
QSize mainWindowSizeFor(float dpiStep, const QSize& available);

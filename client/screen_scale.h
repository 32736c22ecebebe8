#pragma once
// The main window's scale rules: its size follows the screen's DPI step, the
// browser's zoom and the pop-up sizes follow the desktop height.

// logicalDotsPerInch / 96 below 1.1 gives 1, below 1.4 1.25, below 1.6 1.5,
// below 1.8 1.75, else 2.
float dpiStepFor(double logicalDotsPerInch);
// desktop height / 1080.
float screenFactorFor(int desktopHeight);

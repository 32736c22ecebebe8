#pragma once
// The media codes: key-function numbers 33..40 and 48..57 that the program
// and both device libraries share, each standing for one usage of the HID
// Consumer page.

// The consumer usage of a media code; -1 for a number that is not one.
int MediaCodeUsage(int mediaCode);

#pragma once
// A picture as the 1-bit column bytes of a screen: the image is cut into bands
// of 8 rows from the top; each band gives one byte per column, left to right,
// bands top to bottom; bit i (bit 0 the lowest) is row i of the band. A pixel
// is lit when its red, green or blue is not 0, whatever its alpha; rows below
// the image are unlit.
#include <QByteArray>
#include <QImage>

// width x ceil(height / 8) bytes in output order; with invert every bit flipped.
QByteArray imageToPages(const QImage& image, bool invert);
// The byte of column x of the band whose top row is top.
quint8 bandByte(const QImage& image, int x, int top);
// Whether the pixel at (x, y) is lit; false outside the image.
bool pixelLit(const QImage& image, int x, int y);

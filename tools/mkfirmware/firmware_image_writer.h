#pragma once
// Writes firmware image files in the layout the firmware update reads: the
// magic 4118 and a zero word, the data from offset 264, the data length
// (64-bit, little-endian) at offset 66143 and the check value (the 32-bit sum
// of the data bytes) at 66151, 67,200 bytes in all. The device is sent image
// bytes 264 to 264 + length; data longer than 65,879 bytes thus reaches the
// length and check fields, which overwrite the data there.
#include <QByteArray>

namespace firmware_image {

constexpr int kImageSize = 67200;
constexpr int kDataOffset = 264;
constexpr int kLengthOffset = 66143;
constexpr int kCheckOffset = 66151;
constexpr int kMaxDataLength = kImageSize - kDataOffset;  // 66,936

// The image for data (at most kMaxDataLength bytes; longer data is cut).
QByteArray build(const QByteArray& data);
// The bytes the device is sent for an image: image[264, 264 + length).
QByteArray deviceData(const QByteArray& image);
// Data of length bytes in a fixed pattern that no two nearby chunks share.
QByteArray patternData(int length);

}  // namespace firmware_image

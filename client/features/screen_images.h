#pragma once
// The native side of the pictures the page prepares for devices with a screen
// (320 x 172 pixels): storing a picture the page sends, running the outside
// image converter on it, copying a picture the user picked into the screen
// folder, and the column bytes of a picture. Every file lives in the screen
// folder (device_functions/appliers/screen_folder.h), whatever the current folder is;
// names from the page are taken only as the screen folder's plain names.
#include <QString>

#include <memory>

namespace rvl {
class StartedProgram;
}

class ScreenImages {
public:
    // The size of the screens' pictures.
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 172;
    // Pictures larger than this many pixels are not decoded.
    static constexpr qint64 kMaxPixels = 4096 * 4096;

    // appFolder: where the converter's script is looked for.
    explicit ScreenImages(const QString& appFolder);
    ~ScreenImages();

    // Stores the Base64 picture as <screen folder>/<name>.png in PNG format;
    // false when the name is not plain, the data is no Base64 or no picture,
    // or the file cannot be written.
    bool saveImageTemp(const QString& name, const QString& base64);
    // Starts the converter on <screen folder>/<name> without waiting for it;
    // false when the name is not plain, there is no converter (the program
    // "php" and the script "img_conv_core.php" of the application folder),
    // an earlier run still goes or the start fails.
    bool startConverter(const QString& name);
    // Copies a picture of exactly the screens' size, byte for byte, into the
    // screen folder under a free name "screen_<n>.png" (n below 1000, picked
    // from the clock's seconds and milliseconds); the name, or the empty text
    // when the picture has another size or cannot be read or copied.
    QString copyPicture(const QString& chosen);
    // The column bytes of the screen folder's picture that filePath
    // ("screen/<name>") names; writes the length of their text form (six
    // characters a byte) to the debug output and returns it.
    int columnBytesTextLength(const QString& filePath);

    // The converter's parameter text for a picture name.
    static QString converterParameters(const QString& name);

private:
    QString appFolder_;
    std::unique_ptr<rvl::StartedProgram> converter_;
};

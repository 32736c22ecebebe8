#pragma once
// Firmware update: programs a firmware image file into a device through the
// device access library. The device is asked into its boot loader, which
// shows up as an interface of its own; through it the image is erased,
// written in chunks of 2000 bytes, checked and finished, then the device
// takes the new version and is reset. Progress reaches the page as
// "RefreshUpdateState": "20", "40", "60", "70", "80" and "100", or "-1" for a
// failure; each update ends with exactly one of "100" and "-1".
//
// One update runs at a time, on a thread of its own; every pause goes
// through the sleep seam.
//
// Image file (little-endian, at most 67,200 bytes): magic 4118, a zero word,
// the data from offset 264, the data length (signed 64-bit) at the odd offset
// 66143 and a check value (32-bit) at 66151 that the library's check gets.
#include "device_functions/devices/devices_handler.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QThread;

class update_firmware : public devices_handler {
    Q_OBJECT
public:
    static constexpr int kImageSize = 67200;
    static constexpr quint32 kMagic = 4118;
    static constexpr int kDataOffset = 264;
    static constexpr int kLengthOffset = 66143;
    static constexpr int kCheckOffset = 66151;
    static constexpr qint64 kMaxLength = kImageSize - kDataOffset;  // 66,936
    static constexpr int kChunkSize = 2000;

    // Keeps the device key and the image path. With a thread the worker moves
    // to it and runs UpdateFirmware when it starts, then ends the thread's
    // loop; without one nothing runs until UpdateFirmware is called.
    update_firmware(QThread* thread, const QString& version, const QString& filePath);
    ~update_firmware() override;

    // Starts an update on a new thread. The thread ends when the update is
    // done; it and the worker then delete themselves. While another update
    // runs nothing starts and the page is told nothing (the running update's
    // progress is all it follows): the refusal is logged, the image file is
    // left where it is, and null returned.
    static QThread* start(const QString& version, const QString& filePath);
    // True from a successful start until that update is done.
    static bool isRunning();

    // Reads the image file into the image buffer and deletes it, once it is
    // in the update folder (confinedPath): a file elsewhere, or a missing or
    // unreadable one, is left alone. True when the file held at most 67,200
    // bytes, magic 4118, a zero second word and a length of 1 to 66,936.
    bool loadFirmwareImage(const QString& path);
    // Whether the bytes of a file make an image the update takes (the rule
    // of loadFirmwareImage).
    static bool isFirmwareImage(const QByteArray& bytes);
    // The names of the files directly in folder that are firmware images, in
    // name order; nothing is deleted.
    static QStringList imagesIn(const QString& folder);
    // Writes length / 2000 + 1 chunks (a length that is a multiple of 2000
    // ends with an empty one), pausing 20 ms after each; stops at the first
    // chunk the library does not answer with 1. True when every chunk was
    // written.
    bool writeFirmwareChunks(const QString& bootPath, devices_handler& binding);

    qint64 length() const;
    quint32 checkValue() const;

public slots:
    void UpdateFirmware();

private:
    void runUpdate();

    std::array<unsigned char, kImageSize> image_{};
    QString version_;
    QString filePath_;
    QThread* ownThread_ = nullptr;
    // The binding the update's device calls go through, made by the update.
    std::unique_ptr<devices_handler> binding_;
};

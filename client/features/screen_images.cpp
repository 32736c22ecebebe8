#include "features/screen_images.h"

#include "common/log_ring.h"
#include "device_functions/appliers/screen_folder.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "features/screen_column_bytes.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

#include <random>

namespace {

const char kConverterProgram[] = "php";
const char kConverterScript[] = "img_conv_core.php";

// The Base64 text's bytes; null when it holds anything but the alphabet, its
// padding and blanks.
QByteArray decodeBase64(const QString& text)
{
    QByteArray data = text.toLatin1();
    data.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

// The seed of a name's number: the milliseconds and seconds of the local time.
unsigned nameSeed()
{
    const QTime now = QDateTime::fromMSecsSinceEpoch(rvl::systemTimeUs() / 1000).time();
    return unsigned(now.msec() + 1000 * now.second());
}

}  // namespace

ScreenImages::ScreenImages(const QString& appFolder) : appFolder_(appFolder) {}

ScreenImages::~ScreenImages() = default;

QString ScreenImages::converterParameters(const QString& name)
{
    return QStringLiteral("name=temp_abc&img=screen/%1&format=bin_565_swap&cf=true_color&outdir=screen/").arg(name);
}

bool ScreenImages::saveImageTemp(const QString& name, const QString& base64)
{
    if (!isPlainScreenFileName(name))
        return false;
    QByteArray data = decodeBase64(base64);
    if (data.isEmpty())
        return false;
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        logPrintf("screen picture of %d x %d pixels refused\n", size.width(), size.height());
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QSaveFile file(screenFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

bool ScreenImages::startConverter(const QString& name)
{
    if (!isPlainScreenFileName(name))
        return false;
    if (converter_ && converter_->running())
        return false;
    const QString program = QStandardPaths::findExecutable(kConverterProgram);
    const QString script = appFolder_ + QLatin1Char('/') + kConverterScript;
    if (program.isEmpty() || !QFileInfo(script).isFile()) {
        logPrintf("Application Info: no image converter (%s and %s of the application folder)\n", kConverterProgram,
                  kConverterScript);
        return false;
    }
    // The parameters name the screen folder relative to the converter's
    // working folder: the folder that holds it.
    const QString workingFolder = QFileInfo(screenFolder()).absolutePath();
    converter_ = rvl::start(program, {script, converterParameters(name)}, workingFolder);
    return converter_ != nullptr;
}

QString ScreenImages::copyPicture(const QString& chosen)
{
    const QImage image(chosen);
    if (image.width() != kWidth || image.height() != kHeight)
        return QString();
    std::minstd_rand generator(nameSeed());
    const unsigned first = unsigned(generator() % 1000);
    // A name that is taken is never overwritten: the next free number is.
    for (unsigned k = 0; k < 1000; ++k) {
        const QString name = QStringLiteral("screen_%1.png").arg((first + k) % 1000);
        const QString target = screenFolder() + QLatin1Char('/') + name;
        if (QFile::copy(chosen, target))
            return name;
        if (!QFileInfo::exists(target))
            return QString();
    }
    return QString();
}

int ScreenImages::columnBytesTextLength(const QString& filePath)
{
    const QString path = screenFilePath(filePath);
    const QByteArray bytes = imageToPages(path.isEmpty() ? QImage() : QImage(path), false);
    // Each byte reads "0x%02x, ": only the length of that text is written.
    const int length = bytes.size() * 6;
    qDebug("%d", length);
    return length;
}

// Screen pictures: the column bytes, storing the page's picture, starting the
// outside converter, copying a picked picture under a free name, and the page
// answers of the four commands, all in a screen folder of the test's.
#include "device_functions/appliers/screen_folder.h"
#include "application/fake_page_command_host.h"
#include "shell/page_commands.h"
#include "platform/clock.h"
#include "platform/desktop/file_dialog.h"
#include "platform/launcher.h"
#include "application/qt_print.h"
#include "features/screen_column_bytes.h"
#include "features/screen_images.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

// A 3 x 10 picture: column 0 lit in rows 0 and 9, column 1 in rows 1..7,
// column 2 in row 8 only, everything else black.
QImage knownPicture(QImage::Format format)
{
    QImage image = filled(3, 10, qRgb(0, 0, 0), QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    image.setPixel(0, 0, white);
    image.setPixel(0, 9, white);
    for (int y = 1; y <= 7; ++y)
        image.setPixel(1, y, white);
    image.setPixel(2, 8, white);
    return image.convertToFormat(format);
}

TEST(ColumnBytesTest, BandsOfEightRowsColumnByColumn)
{
    const struct {
        const char* what;
        QImage image;
        bool invert;
        const char* bytes;
    } cases[] = {
        {"known ARGB32", knownPicture(QImage::Format_ARGB32), false, "01 fe 00 02 00 01"},
        {"known inverted", knownPicture(QImage::Format_ARGB32), true, "fe 01 ff fd ff fe"},
        {"known RGB32", knownPicture(QImage::Format_RGB32), false, "01 fe 00 02 00 01"},
        {"known premultiplied", knownPicture(QImage::Format_ARGB32_Premultiplied), false, "01 fe 00 02 00 01"},
        {"known RGB888", knownPicture(QImage::Format_RGB888), false, "01 fe 00 02 00 01"},
        {"known RGB16", knownPicture(QImage::Format_RGB16), false, "01 fe 00 02 00 01"},
        {"known indexed", knownPicture(QImage::Format_Indexed8), false, "01 fe 00 02 00 01"},
        {"known mono", knownPicture(QImage::Format_Mono), false, "01 fe 00 02 00 01"},
        {"one dim channel is lit", filled(3, 1, qRgb(0, 0, 1)), false, "01 01 01"},
        {"alpha is ignored", filled(2, 1, qRgba(255, 255, 255, 0)), false, "01 01"},
        {"black", filled(2, 9, qRgb(0, 0, 0)), false, "00 00 00 00"},
        {"empty image", QImage(), false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(imageToPages(c.image, c.invert)), QString(c.bytes)) << c.what;
        if (c.invert)
            continue;
        // The same bytes one band byte at a time.
        QByteArray byBand;
        for (int top = 0; top < c.image.height(); top += 8)
            for (int x = 0; x < c.image.width(); ++x)
                byBand.append(char(bandByte(c.image, x, top)));
        EXPECT_EQ(hex(byBand), QString(c.bytes)) << c.what;
    }
    const QImage known = knownPicture(QImage::Format_ARGB32);
    for (const QPoint outside : {QPoint(0, 10), QPoint(-1, 0), QPoint(3, 0), QPoint(0, -1)})
        EXPECT_FALSE(pixelLit(known, outside.x(), outside.y())) << outside.x() << "," << outside.y();
}

TEST(ColumnBytesTest, AScreenPictureGivesSevenThousandFortyBytes)
{
    // 172 rows: 22 bands, the last one holding rows 168..171 in bits 0..3.
    const QImage white = filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(255, 255, 255));
    const QByteArray lit = imageToPages(white, false);
    ASSERT_EQ(lit.size(), 7040);
    EXPECT_EQ(lit.left(7040 - 320), QByteArray(7040 - 320, char(0xff)));
    EXPECT_EQ(lit.right(320), QByteArray(320, char(0x0f)));
    EXPECT_EQ(imageToPages(white, true).right(320), QByteArray(320, char(0xf0)));

    QImage one = filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(0, 0, 0));
    one.setPixel(0, 0, qRgb(255, 255, 255));
    QByteArray expected(7040, 0);
    expected[0] = 0x01;
    EXPECT_EQ(imageToPages(one, false), expected);
    expected.fill(char(0xff));
    expected[0] = char(0xfe);
    EXPECT_EQ(imageToPages(one, true), expected);
}

// A screen folder of the test's, the application folder beside it.
class ScreenFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("app/screen");
        appFolder_ = dir_.filePath("app");
        screen_ = dir_.filePath("app/screen");
        setScreenFolder(screen_);
    }
    void TearDown() override { setScreenFolder(QString()); }

    QString screenFile(const QString& name) const { return screen_ + "/" + name; }
    QStringList screenFiles() const { return QDir(screen_).entryList(QDir::Files, QDir::Name); }
    QString writePicture(const QString& name, const QImage& image)
    {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return path;
    }

    QString textFile()
    {
        QFile file(dir_.filePath("text.png"));
        file.open(QIODevice::WriteOnly);
        file.write("no picture");
        return file.fileName();
    }

    QTemporaryDir dir_;
    QString appFolder_;
    QString screen_;
};

using SaveImageTempTest = ScreenFolderTest;

TEST_F(SaveImageTempTest, StoresThePictureAsPngOrFails)
{
    const QImage picture = filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(10, 20, 30));
    const QString png = QString::fromLatin1(encoded(picture, "PNG").toBase64());
    const QString jpeg = QString::fromLatin1(encoded(picture, "JPEG").toBase64());
    // Small as a file, large as a picture.
    QImage huge(5000, 5000, QImage::Format_Mono);
    huge.fill(0);
    const QByteArray bomb = encoded(huge, "PNG");
    ASSERT_LT(bomb.size(), 100000);
    const struct {
        const char* name;
        QString data;
        bool stored;
    } cases[] = {
        {"logo", jpeg, true},
        {"pic.x", png, true},
        {"small", QString::fromLatin1(encoded(filled(4, 4, qRgb(1, 2, 3)), "BMP").toBase64()), true},
        {"wrapped", png.left(40) + "\n" + png.mid(40), true},
        // Refused names: nothing written anywhere.
        {"../x", png, false},
        {"C:x", png, false},
        {"a b", png, false},
        {"x&outdir=C:/", png, false},
        {"", png, false},
        // Data that is no picture.
        {"empty", "", false},
        {"nobase64", "!!not*base64!!", false},
        {"text", QString::fromLatin1(QByteArray("just some text").toBase64()), false},
        {"half", png.left(png.size() / 2), false},
        {"bomb", QString::fromLatin1(bomb.toBase64()), false},
        {"huge", QString(12'000'000, QLatin1Char('A')), false},
    };
    for (const auto& c : cases) {
        ScreenImages images(appFolder_);
        EXPECT_EQ(images.saveImageTemp(c.name, c.data), c.stored) << c.name;
        const QString path = screenFile(QString(c.name) + ".png");
        EXPECT_EQ(QFile::exists(path), c.stored) << c.name;
        if (c.stored) {
            EXPECT_EQ(QImageReader(path).format(), "png") << c.name;
        }
    }
    EXPECT_EQ(screenFiles(), (QStringList{"logo.png", "pic.x.png", "small.png", "wrapped.png"}));
    EXPECT_FALSE(QFile::exists(dir_.filePath("app/x.png")));

    // A screen folder that is not there.
    QDir(screen_).removeRecursively();
    EXPECT_FALSE(ScreenImages(appFolder_).saveImageTemp("logo", png));
}

// The converter: "php" found on the path, the script of the application
// folder by its absolute path, the parameters as one argument, started in the
// folder that holds the screen folder.
class ConverterTest : public ScreenFolderTest {
protected:
    void SetUp() override
    {
        ScreenFolderTest::SetUp();
        QDir(dir_.path()).mkpath("bin");
        QFile php(dir_.filePath("bin/php"));
        ASSERT_TRUE(php.open(QIODevice::WriteOnly));
        php.write("#!/bin/sh\n");
        php.close();
        php.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(appFolder_ + "/img_conv_core.php");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        path_ = qgetenv("PATH");
        qputenv("PATH", dir_.filePath("bin").toUtf8() + ":" + path_);
    }
    void TearDown() override
    {
        qputenv("PATH", path_);
        ScreenFolderTest::TearDown();
    }
    rvl::LaunchRecord converterStart(const QString& name) const
    {
        return {dir_.filePath("bin/php"),
                {appFolder_ + "/img_conv_core.php",
                 "name=temp_abc&img=screen/" + name + "&format=bin_565_swap&cf=true_color&outdir=screen/"},
                appFolder_};
    }

    QByteArray path_;
};

TEST_F(ConverterTest, StartsWithAnArgumentListOneRunAtATime)
{
    rvl::RecordingLauncher launcher;
    ScreenImages images(appFolder_);
    EXPECT_TRUE(images.startConverter("logo.png"));
    // Still running: refused, nothing new starts.
    EXPECT_FALSE(images.startConverter("other.png"));
    launcher.finishStarted();
    EXPECT_TRUE(images.startConverter("other.png"));
    launcher.finishStarted();
    for (const char* refused : {"../x", "C:x", "a b", "x&outdir=C:/", "x%26y", "a=b", "it's", ""})
        EXPECT_FALSE(images.startConverter(refused)) << refused;
    EXPECT_EQ(launcher.records(), (QList<rvl::LaunchRecord>{converterStart("logo.png"), converterStart("other.png")}));

    launcher.refuseStarts(true);
    EXPECT_FALSE(images.startConverter("logo.png")) << "a start that fails";
    launcher.refuseStarts(false);

    // No converter: the script or the program missing.
    QFile::remove(appFolder_ + "/img_conv_core.php");
    EXPECT_FALSE(images.startConverter("logo.png"));
    QFile(appFolder_ + "/img_conv_core.php").open(QIODevice::WriteOnly);
    QFile::remove(dir_.filePath("bin/php"));
    qputenv("PATH", dir_.filePath("bin").toUtf8());
    EXPECT_FALSE(images.startConverter("logo.png"));
    EXPECT_EQ(launcher.records().size(), 3);
}

using CopyPictureTest = ScreenFolderTest;

TEST_F(CopyPictureTest, APickedPictureGetsAFreeName)
{
    const QString picked = writePicture("picked.png", filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(1, 2, 3)));
    const QString other = writePicture("other.png", filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(4, 5, 6)));
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pickedBytes = file.readAll();

    // Two picks at times that share seconds and milliseconds.
    const QDateTime first(QDate(2026, 3, 1), QTime(10, 0, 5, 123));
    rvl::SettableClock clock(first.toMSecsSinceEpoch() * 1000);
    ScreenImages images(appFolder_);
    const QString name = images.copyPicture(picked);
    ASSERT_TRUE(name.startsWith("screen_") && name.endsWith(".png")) << name.toStdString();
    const int number = name.mid(7, name.size() - 11).toInt();
    EXPECT_EQ(name, QString("screen_%1.png").arg(number)) << "no leading zeros";
    QFile copy(screenFile(name));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), pickedBytes) << "copied byte for byte";
    copy.close();

    clock.set(first.addSecs(7 * 60).toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(images.copyPicture(other), QString("screen_%1.png").arg((number + 1) % 1000))
        << "the name taken by the first pick is passed over";
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), pickedBytes) << "the first pick is left in place";

    // Other sizes, no picture, no screen folder: nothing copied.
    const QStringList before = screenFiles();
    for (const QString& wrong :
         {writePicture("tall.png", filled(320, 173, qRgb(1, 1, 1))), writePicture("turned.png", filled(172, 320, 0)),
          dir_.filePath("missing.png"), textFile()})
        EXPECT_EQ(images.copyPicture(wrong), QString()) << wrong.toStdString();
    EXPECT_EQ(screenFiles(), before);
    QDir(screen_).removeRecursively();
    EXPECT_EQ(images.copyPicture(picked), QString());
}

TEST_F(CopyPictureTest, ColumnBytesOfAScreenFolderPicture)
{
    writePicture("app/screen/pic.png", filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(1, 1, 1)));
    writePicture("app/pic.png", filled(ScreenImages::kWidth, ScreenImages::kHeight, qRgb(1, 1, 1)));
    ScreenImages images(appFolder_);
    const struct {
        const char* filePath;
        int length;
    } cases[] = {
        {"screen/pic.png", 7040 * 6}, {"screen/missing.png", 0}, {"pic.png", 0},
        {"screen/../pic.png", 0},     {"/etc/passwd", 0},        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(images.columnBytesTextLength(c.filePath), c.length) << c.filePath;
}

// What the page gets for the four commands.
class ScreenCommandsTest : public ScreenFolderTest {
protected:
    CommandAnswer run(const QString& request)
    {
        const QJsonObject members = QJsonDocument::fromJson(request.toUtf8()).object();
        return commands_.dofunc(PageCommands::memberText(members, "FuncName"), members);
    }

    FakeHost host_;
    PageCommands commands_{host_};
};

TEST_F(ScreenCommandsTest, AnswersOfTheScreenCommands)
{
    rvl::RecordingLauncher launcher;
    rvl::AnsweringFileDialogs dialogs;
    const QString png = QString::fromLatin1(encoded(filled(320, 172, qRgb(1, 2, 3)), "PNG").toBase64());
    const QString picked = writePicture("picked/p.png", filled(320, 172, qRgb(1, 2, 3)));
    const QString tall = writePicture("tall.png", filled(320, 173, qRgb(1, 2, 3)));
    // Cancelled after the user went elsewhere in it.
    dialogs.answer({}, dir_.filePath("browsed"));
    dialogs.answer({tall});
    dialogs.answer({picked});

    EXPECT_EQ(run(R"({"FuncName":"SaveImageTemp","ImageName":"logo","ImageBase64Data":")" + png + "\"}"),
              CommandAnswer::success(""));
    const CommandAnswer failed = CommandAnswer::failure("SaveImageTemp is failed!");
    EXPECT_EQ(run(R"({"FuncName":"SaveImageTemp","ImageName":"../logo","ImageBase64Data":")" + png + "\"}"), failed);
    EXPECT_EQ(run(R"({"FuncName":"SaveImageTemp","ImageName":"logo","ImageBase64Data":"%%%"})"), failed);
    EXPECT_EQ(run(R"({"FuncName":"SaveImageTemp","ImageName":"logo"})"), failed);
    // No converter in the application folder of the tests.
    EXPECT_EQ(run(R"({"FuncName":"ImageConvBin","ImageName":"logo.png"})"),
              CommandAnswer::failure("ImageConvBin is failed!"));
    EXPECT_EQ(run(R"({"FuncName":"ScreenImageDownload","FilePath":"screen/logo.png"})"), CommandAnswer::none());

    // The picture dialog: cancelled (no answer), a wrong size, a picture.
    EXPECT_EQ(run(R"({"FuncName":"OpenFileDialog"})"), CommandAnswer::none());
    EXPECT_EQ(run(R"({"FuncName":"OpenFileDialog"})"), CommandAnswer::failure("LoadCommand file failed!"));
    const CommandAnswer copied = run(R"({"FuncName":"OpenFileDialog"})");
    EXPECT_EQ(copied.kind, CommandAnswer::Success);
    EXPECT_TRUE(QFile::exists(screenFile(copied.text))) << copied.text.toStdString();
    const QList<rvl::FileDialogRequest> asked = dialogs.requests();
    ASSERT_EQ(asked.size(), 3);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    EXPECT_EQ(asked[0].kind, rvl::FileDialogRequest::Open);
    EXPECT_EQ(asked[0].title, "OpenFileDialog");
    EXPECT_EQ(asked[0].filter, "320*172(*.png)");
    EXPECT_EQ(asked[0].start, desktop);
    EXPECT_EQ(asked[1].start, desktop) << "a cancelled dialog leaves the folder it opened in";
    EXPECT_EQ(asked[2].start, dir_.path());
    EXPECT_EQ(commands_.lastFolder(), dir_.filePath("picked"));
    EXPECT_TRUE(launcher.records().isEmpty());
}

}  // namespace

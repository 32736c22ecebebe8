// The real program copies a picture the user picks into its screen folder,
// where the page shows it from, stores a picture the page sends and runs the
// image converter on it: the stand-in converter, found as "php" on the path,
// is given the script of the application folder and the picture's name, and
// its output lands in the application folder's screen folder, where the
// device upload takes it from.
#include "program_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

class ProgramScreenImagesTest : public ProgramTest {
protected:
    ProgramScreenImagesTest() : ProgramTest(R"({"devices":[]})") {}

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(usePrivateAppFolder());
        ASSERT_TRUE(QDir(appFolder()).mkpath("screen"));
        // The script is not ours: a placeholder stands in for it.
        QFile script(appFolder() + "/img_conv_core.php");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("<?php // the tests' placeholder\n");
        env_.insert("PATH", RAVELIN_CONVERTER_DIR ":" + env_.value("PATH"));
        // The picture dialog picks a picture of the screens' size.
        QImage picked(320, 172, QImage::Format_RGB32);
        picked.fill(qRgb(0, 200, 0));
        ASSERT_TRUE(picked.save(dir_.filePath("picked.png")));
        answerFileDialogs({dir_.filePath("picked.png")});
    }
    QString screenFile(const QString& name) const { return appFolder() + "/screen/" + name; }
};

TEST_F(ProgramScreenImagesTest, PictureIsPickedStoredAndConverted)
{
    QImage picture(320, 172, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString picked = request(page, {{"FuncName", "OpenFileDialog"}});
    ASSERT_TRUE(picked.startsWith("success screen_")) << picked.toStdString();
    const QString name = picked.mid(8);
    EXPECT_TRUE(QFile::exists(screenFile(name)));
    // The page shows it through the program's resource server.
    const QString shown = page.evaluate(QString(R"(new Promise(function (resolve) {
            var image = new Image();
            image.onload = function () { resolve(image.naturalWidth + 'x' + image.naturalHeight); };
            image.onerror = function () { resolve('not shown'); };
            image.src = location.href.replace(/Halvard\/client\.html.*$/, 'screen/' + %1);
        }))").arg(jsText(name)), QDeadlineTimer(30000)).toString();
    EXPECT_EQ(shown, "320x172");

    EXPECT_EQ(request(page, {{"FuncName", "SaveImageTemp"}, {"ImageName", "logo"},
                             {"ImageBase64Data", QString::fromLatin1(png.toBase64())}}),
              "success ");
    EXPECT_EQ(QImage(screenFile("logo.png")).size(), QSize(320, 172));
    EXPECT_EQ(request(page, {{"FuncName", "SaveImageTemp"}, {"ImageName", "bad"}, {"ImageBase64Data", "%%"}}),
              "failure 0 SaveImageTemp is failed!");
    EXPECT_FALSE(QFile::exists(screenFile("bad.png")));

    EXPECT_EQ(request(page, {{"FuncName", "ImageConvBin"}, {"ImageName", "logo.png"}}), "success ");
    // Red as RGB565 is F800, high byte first.
    QByteArray expected;
    for (int i = 0; i < 320 * 172; ++i)
        expected.append("\xf8\x00", 2);
    QByteArray converted;
    const QDeadlineTimer deadline(30000);
    while (converted.size() < expected.size() && !deadline.hasExpired()) {
        first_.waitForFinished(100);
        QFile file(screenFile("temp_abc.bin"));
        if (file.open(QIODevice::ReadOnly))
            converted = file.readAll();
    }
    EXPECT_EQ(converted.size(), expected.size()) << "program output:\n" << first_.readAll().toStdString();
    EXPECT_TRUE(converted == expected);
}

}  // namespace

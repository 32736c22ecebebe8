// A stand-in for the outside image converter, built as "php" for the tests of
// the running program: called as `php <script> <parameters>`, it checks that
// the script is named by an absolute path and exists, reads the picture that
// "img" names (relative to the working folder), and writes <outdir><name>.bin
// in the format "bin_565_swap": each pixel as RGB565, high byte first.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>

#include <cstdio>

namespace {

int fail(const char* why, const QString& what)
{
    std::fprintf(stderr, "stand-in converter: %s %s\n", why, qUtf8Printable(what));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail("expects a script and a parameter text, got", args.join(' '));
    const QString script = args[1];
    if (!QFileInfo(script).isAbsolute() || !QFileInfo(script).isFile()
        || QFileInfo(script).fileName() != "img_conv_core.php")
        return fail("no script at the absolute path", script);
    QMap<QString, QString> parameters;
    for (const QString& pair : args[2].split('&')) {
        const int equals = pair.indexOf('=');
        if (equals <= 0)
            return fail("malformed parameter", pair);
        parameters.insert(pair.left(equals), pair.mid(equals + 1));
    }
    if (parameters.value("format") != "bin_565_swap" || parameters.value("cf") != "true_color")
        return fail("unknown format", args[2]);

    const QImage image = QImage(parameters.value("img")).convertToFormat(QImage::Format_RGB16);
    if (image.isNull())
        return fail("cannot read the picture", parameters.value("img"));
    QByteArray bytes;
    bytes.reserve(image.width() * image.height() * 2);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint16*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            bytes.append(char(row[x] >> 8));
            bytes.append(char(row[x] & 0xff));
        }
    }
    QFile out(parameters.value("outdir") + parameters.value("name") + ".bin");
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return fail("cannot write", out.fileName());
    return 0;
}

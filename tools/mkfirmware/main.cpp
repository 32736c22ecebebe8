// mkfirmware: writes a firmware image file.
//   mkfirmware --data FILE OUT      the image of FILE's bytes
//   mkfirmware --length N OUT       the image of N bytes of a fixed pattern
#include "firmware_image_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes a firmware image file.");
    parser.addHelpOption();
    parser.addOption({"data", "File whose bytes are the firmware data.", "FILE"});
    parser.addOption({"length", "Length of pattern data to use instead.", "N"});
    parser.addPositionalArgument("out", "Image file to write.");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1 || parser.isSet("data") == parser.isSet("length"))
        parser.showHelp(2);
    QByteArray data;
    if (parser.isSet("data")) {
        QFile in(parser.value("data"));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mkfirmware: cannot read %s\n", qPrintable(parser.value("data")));
            return 1;
        }
        data = in.readAll();
    } else {
        bool ok = false;
        const int length = parser.value("length").toInt(&ok);
        if (!ok || length < 0) {
            std::fprintf(stderr, "mkfirmware: --length takes a count of bytes\n");
            return 2;
        }
        data = firmware_image::patternData(length);
    }
    if (data.size() > firmware_image::kMaxDataLength) {
        std::fprintf(stderr, "mkfirmware: at most %d bytes of data fit an image\n", firmware_image::kMaxDataLength);
        return 1;
    }
    const QByteArray image = firmware_image::build(data);
    QFile out(args[0]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(image) != image.size()) {
        std::fprintf(stderr, "mkfirmware: cannot write %s\n", qPrintable(args[0]));
        return 1;
    }
    return 0;
}

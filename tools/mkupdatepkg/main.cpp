// mkupdatepkg: packs a folder into a client update package.
//   mkupdatepkg [--label TEXT] FOLDER OUT
// Each file under FOLDER becomes a record named by its path inside FOLDER.
#include "update_package_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Packs a folder into a client update package.");
    parser.addHelpOption();
    parser.addOption({"label", "Label at the start of the payload.", "TEXT", "Ravelin update"});
    parser.addPositionalArgument("folder", "Folder to pack.");
    parser.addPositionalArgument("out", "Package file to write.");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);
    if (!QFileInfo(args[0]).isDir()) {
        std::fprintf(stderr, "mkupdatepkg: %s is not a folder\n", qPrintable(args[0]));
        return 1;
    }
    QByteArray package;
    try {
        package = update_package_writer::package(
            update_package_writer::payload(update_package_writer::collectFolder(args[0]), parser.value("label")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkupdatepkg: %s\n", e.what());
        return 1;
    }
    QFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(package) != package.size()) {
        std::fprintf(stderr, "mkupdatepkg: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}

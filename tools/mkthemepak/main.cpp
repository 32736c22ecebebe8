// mkthemepak: packs a folder into a theme package.
//   mkthemepak [--mode N] [--key N] [--base NAME] [--exclude PATH]... [--add PATH=FILE]... FOLDER OUT
// Records are named BASE/<path inside FOLDER>; BASE defaults to OUT's file
// name without its last four characters, which is the name the program strips
// when it reads the package. --add puts a file made elsewhere (a build output)
// into the package as BASE/PATH, after the folder's records.
#include "theme_package_writer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Packs a folder into a theme package.");
    parser.addHelpOption();
    parser.addOption({"mode", "Direction of the byte step (0 or not 0).", "N", "1"});
    parser.addOption({"key", "Step of the byte scrambling, 0..255.", "N", "0"});
    parser.addOption({"base", "First path segment of every record name.", "NAME"});
    parser.addOption({"exclude", "Path inside FOLDER to leave out (repeatable).", "PATH"});
    parser.addOption({"add", "File to pack as PATH inside the package (repeatable).", "PATH=FILE"});
    parser.addPositionalArgument("folder", "Folder to pack.");
    parser.addPositionalArgument("out", "Package file to write.");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);
    bool modeOk = false, keyOk = false;
    const uint mode = parser.value("mode").toUInt(&modeOk, 0);
    const uint key = parser.value("key").toUInt(&keyOk, 0);
    if (!modeOk || mode > 255 || !keyOk || key > 255) {
        std::fprintf(stderr, "mkthemepak: --mode and --key take 0..255\n");
        return 2;
    }
    const QString out = args[1];
    const QString fileName = QFileInfo(out).fileName();
    const QString base = parser.isSet("base") ? parser.value("base") : fileName.left(fileName.size() - 4);
    if (!QFileInfo(args[0]).isDir()) {
        std::fprintf(stderr, "mkthemepak: %s is not a folder\n", qPrintable(args[0]));
        return 1;
    }

    QVector<ThemePackageSource> records = collectFolder(args[0], base, parser.values("exclude"));
    for (const QString& add : parser.values("add")) {
        const int eq = add.indexOf(QLatin1Char('='));
        QFile file(add.mid(eq + 1));
        if (eq <= 0 || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mkthemepak: --add %s: not PATH=FILE of a readable file\n", qPrintable(add));
            return 1;
        }
        records.push_back({base + QLatin1Char('/') + add.left(eq), file.readAll()});
    }
    const QByteArray package = buildThemePackage(records, quint8(mode), quint8(key));
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(package) != package.size()) {
        std::fprintf(stderr, "mkthemepak: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

// keytables_gen <key data list> <resources folder>: writes the ":/drive/"
// resource files generated from the list into the resources folder.
#include "keytables_generator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: keytables_gen <keytables.txt> <resources folder>\n");
        return 2;
    }
    QString error;
    const auto files = generateDriveFiles(args[1], &error);
    if (files.isEmpty() || !writeDriveFiles(files, args[2], &error)) {
        std::fprintf(stderr, "keytables_gen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

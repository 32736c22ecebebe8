// The replay program of a fuzz target outside the fuzzing tree: runs the
// target once on every file named (folders: every file inside, sorted), as
// libFuzzer does with file arguments, so that the seeds and the regressions
// are checked with the unit tests and under the sanitizers of every tree.
#include "fuzz_support.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (name.startsWith(QLatin1Char('-')))
            continue;
        if (!QFileInfo(name).isDir()) {
            files << name;
            continue;
        }
        QStringList inside;
        QDirIterator it(name, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            inside << it.next();
        inside.sort();
        files << inside;
    }
    // libFuzzer always starts with the empty input.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(""), 0);
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(name));
            return 2;
        }
        const QByteArray data = file.readAll();
        std::fprintf(stderr, "replay: %s (%d bytes)\n", qPrintable(name), int(data.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    }
    std::printf("replay: %d inputs and the empty one ran\n", int(files.size()));
    return 0;
}

// Macro and profile file bytes into their loader, and a page's file name
// into the rule that gives a saved file its extension.
//
// Checks: a text the loader gives back is stored again as the same text
// (what the page saved comes back); the read from a file agrees with the
// read from bytes; the renamed path keeps the folder and ends with the
// extension.
#include "fuzz_support.h"

#include "features/macro_profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    folder = rvlfuzz::scratchFolder() + QStringLiteral("/files");
    QDir().mkpath(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard(folder);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    const std::optional<QString> text = macro_profile_file::decode(bytes);
    if (text) {
        const std::optional<QString> again = macro_profile_file::decode(macro_profile_file::encode(*text));
        FUZZ_CHECK(again && *again == *text, "a loaded text is not stored as itself");
    }
    const QString path = folder + QStringLiteral("/input.macro");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                   "cannot write the file");
    }
    FUZZ_CHECK(macro_profile_file::read(path) == text, "the file reads otherwise than its bytes");

    // The same bytes as the name the save dialog was given.
    const QString name = QString::fromUtf8(bytes).remove(QLatin1Char('/')).remove(QChar(0));
    for (const char* extension : {".macro", ".profile"}) {
        const QString saved = folder + QLatin1Char('/') + name;
        const QString renamed = macro_profile_file::savedPath(saved, QLatin1String(extension));
        FUZZ_CHECK(QFileInfo(renamed).path() == QFileInfo(saved).path(), "the rename left the folder: " + renamed);
        FUZZ_CHECK(renamed.endsWith(QLatin1String(extension)), "renamed to " + renamed);
    }
    return 0;
}

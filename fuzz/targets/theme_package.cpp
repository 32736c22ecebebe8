// theme.pak bytes into the package reader, then every entry it kept asked
// for through the local resource server's rules.
//
// Checks: a package that loads keeps no more records than the file holds
// whole, nor more than its header counts; every entry's bytes lie inside the
// file and are the stored bytes unscrambled; a text entry the server answers
// is served as the package holds it.
#include "fuzz_support.h"

#include "cefclient/local_resource_server.h"
#include "cefclient/theme_package.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

QString packagePath;
LocalResourceServer::Context context;

constexpr int kEntriesChecked = 32;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    const QString app = rvlfuzz::scratchFolder() + QStringLiteral("/app");
    QDir().mkpath(app + QStringLiteral("/theme"));
    // The reader strips the file's name without its extension from the records.
    packagePath = app + QStringLiteral("/theme.pak");
    context.portalRootUrl = LocalResourceServer::Settings().portalRootUrl;
    context.brand = QStringLiteral("Halvard");
    context.appFolder = app;
    context.themeRoot = app + QStringLiteral("/theme");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    {
        QFile file(packagePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the package");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ThemePackage package;
    if (!package.load(packagePath)) {
        FUZZ_CHECK(package.files().isEmpty(), "a refused package serves files");
        return 0;
    }
    const qint64 whole = (qint64(size) - ThemePackage::kHeaderSize) / ThemePackage::kEntrySize;
    const int count = package.entries().size();
    FUZZ_CHECK(count <= whole && count <= package.header().entryCount,
               QStringLiteral("%1 records from %2 bytes counting %3").arg(count).arg(size).arg(package.header().entryCount));

    const quint8 mode = package.header().mode, key = package.header().key;
    // A later record of the same name replaces an earlier one: each name's
    // bytes are its last record's.
    QHash<QString, int> lastRecord;
    for (int i = 0; i < count; ++i)
        lastRecord.insert(ThemePackage::entryKey(package.entries()[i].name, QStringLiteral("theme")), i);
    int checked = 0;
    for (auto it = lastRecord.begin(); it != lastRecord.end() && checked < kEntriesChecked; ++it, ++checked) {
        const int i = it.value();
        const ThemePackageEntry& entry = package.entries()[i];
        const QByteArray bytes = package.files().value(it.key());
        FUZZ_CHECK(bytes.size() <= qint64(size), QStringLiteral("entry %1 holds %2 bytes").arg(i).arg(bytes.size()));
        if (entry.offset < ThemePackage::kHeaderSize || entry.offset >= size)
            continue;
        const int n = int(qMin<qint64>(entry.size, qint64(size) - entry.offset));
        FUZZ_CHECK(bytes.size() == n, QStringLiteral("entry %1 holds %2 of its %3 bytes").arg(i).arg(bytes.size()).arg(n));
        for (int b = 0; b < n; ++b)
            FUZZ_CHECK(quint8(bytes[b]) == ThemePackage::unscramble(data[entry.offset + b], mode, key),
                       QStringLiteral("entry %1 byte %2 is not the stored byte unscrambled").arg(i).arg(b));
    }

    context.package = &package;
    const QString base = LocalResourceServer::portalBaseUrl(context.portalRootUrl);
    int asked = 0;
    for (auto it = package.files().begin(); it != package.files().end() && asked < kEntriesChecked; ++it, ++asked) {
        const QString name = it.key();
        const ResourceAnswer answer = LocalResourceServer::GetResourceHandler(context, base + name);
        const QString kind = name.right(4);
        const bool text = kind != QLatin1String(".png") && kind != QLatin1String(".gif") &&
                          kind != QLatin1String(".mp3") && !name.contains(QLatin1Char('?')) &&
                          !name.contains(QLatin1String("/_nuxt/"));
        if (!answer.network && text)
            FUZZ_CHECK(answer.body == it.value(), "entry " + name + " served with other bytes");
    }
    context.package = nullptr;
    return 0;
}

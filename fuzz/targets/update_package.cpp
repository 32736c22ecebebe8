// An update package into its reader, unpacking into a scratch update folder.
// The first byte picks the form: even, the bytes as they are; odd, the bytes
// with their digest made right, so that damage inside the LZMA stream and the
// payload gets past the digest's check to the decoder and the file writer.
//
// Checks: a payload is only ever as large as the package declares and its
// stream can give (within the stated bound); nothing is written outside the
// folder the files are unpacked into.
#include "fuzz_support.h"

#include "features/update_package.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

QString updateFolder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    updateFolder = rvlfuzz::scratchFolder() + QStringLiteral("/app/update");
    QDir().mkpath(updateFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool seal = size > 0 && (data[0] & 1);
    QByteArray package(reinterpret_cast<const char*>(data) + (size > 0), int(size) - (size > 0));
    if (seal && package.size() > update_package::kPropertiesOffset) {
        const QByteArray digest = update_package::sha1Digest(package.constData() + update_package::kPropertiesOffset,
                                                             package.size() - update_package::kPropertiesOffset);
        package.replace(update_package::kDigestOffset, digest.size(), digest);
    }

    QByteArray payload;
    if (update_package::unpackPayload(package, &payload)) {
        const qint32 declared = qFromLittleEndian<qint32>(package.constData() + update_package::kSizeOffset);
        const qint64 stream = package.size() - update_package::kStreamOffset;
        FUZZ_CHECK(payload.size() == declared && payload.size() <= update_package::kMaxUnpackedSize &&
                       payload.size() <= stream * update_package::kMaxExpansion,
                   QStringLiteral("%1 bytes unpacked, %2 declared, from a stream of %3").arg(payload.size()).arg(declared).arg(stream));
    }

    const QString packagePath = updateFolder + QStringLiteral("/package.upd");
    {
        QFile file(packagePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(package) == package.size(),
                   "cannot write the package");
    }
    const QString out = updateFolder + QStringLiteral("/files");
    {
        rvlfuzz::WriteGuard guard(out);
        update_package::readUpdatePackage(packagePath, out);
    }
    QDir(out).removeRecursively();
    return 0;
}

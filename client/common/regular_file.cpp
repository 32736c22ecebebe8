#include "common/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes)
{
    // The check before opening keeps special files from being opened at
    // all; the one on the opened file is what counts, as the path may have
    // changed in between.
    if (!QFileInfo(path).isFile())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < limit;
    if (ok) {
        try {
            *bytes = QByteArray(int(info.st_size), '\0');
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    qint64 got = 0;
    while (ok && got < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (ok)
        bytes->truncate(int(got));
    return ok;
}

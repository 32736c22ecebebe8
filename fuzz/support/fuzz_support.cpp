/*
 * Refuses writes outside a few allowed places while a guard lives, by defining the C library's
 * open, create, remove, rename and link calls in the program itself. A call that writes asks
 * mayWrite, which turns the path into absolute text and compares it with the allowed prefixes, and
 * then goes on to the real function. A refusal sets EACCES and is kept until the guard's
 * destructor ends the run with it. A rename needs both names allowed, a link or symlink only the
 * new one. setUp takes the scratch folder first, then the artifact paths, then the Qt application.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace rvlfuzz {

namespace {

// Plain C++ state: the interposed calls below run before Qt is up and from
// any thread.
std::mutex allowedMutex;  // guards allowedPrefixes, guardFolder, refusedPath
// The order counts: mayWrite takes entry 0 for the scratch folder, so scratchFolder has to run
// before anything else is allowed.
std::vector<std::string> allowedPrefixes;  // the scratch folder and the artifact paths
std::string guardFolder;                   // a guard's own folder, or empty: the scratch folder
// The first path refused under the current guard; empty means that nothing was refused.
std::string refusedPath;
std::atomic<bool> guarding{false};

// The path as an absolute text without "." and ".." steps and repeated
// separators (lexically: what the call would reach when no link is met).
std::string absolutePath(int dirFd, const char* path)
{
    std::string base;
    if (path[0] != '/') {
        char buffer[4096];
        if (dirFd == AT_FDCWD) {
            if (!getcwd(buffer, sizeof buffer))
                return std::string();
        } else {
            // The kernel's link for an open descriptor names the folder behind it. readlink writes
            // no closing zero, hence the byte kept free here and the zero set below.
            const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
            const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
            if (n < 0)
                return std::string();
            buffer[n] = 0;
        }
        base = buffer;
        base += '/';
    }
    base += path;
    std::vector<std::string> steps;
    size_t at = 0;
    // "/a/./b//../c" gives the steps a and b, loses b to "..", gains c and ends as "/a/c". With <=
    // a base that ends in a separator yields one last empty step, which is dropped.
    while (at <= base.size()) {
        size_t end = base.find('/', at);
        if (end == std::string::npos)
            end = base.size();
        const std::string step = base.substr(at, end - at);
        if (step == "..") {
            // A ".." at the root stays at the root, as in the file system.
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string clean;
    for (const std::string& step : steps)
        clean += "/" + step;
    return clean.empty() ? "/" : clean;
}

// The match must end at a separator: "/tmp/ab" is not under "/tmp/a", but "/tmp/a/b" is. The
// prefix must not be empty, because its last character is read.
bool under(const std::string& path, const std::string& prefix)
{
    return path == prefix || (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                              (prefix.back() == '/' || path[prefix.size()] == '/'));
}

// True when the write may go ahead; otherwise notes the path and sets errno.
bool mayWrite(int dirFd, const char* path)
{
    // Without a guard the call costs one atomic read and no lock. A null path is left for the real
    // call to deal with.
    if (!guarding.load() || !path)
        return true;
    const std::string clean = absolutePath(dirFd, path);
    std::lock_guard<std::mutex> lock(allowedMutex);
    if (clean == "/dev/null")
        return true;
    for (size_t i = 0; i < allowedPrefixes.size(); ++i) {
        // The first prefix is the scratch folder, which a guard's own folder narrows.
        const std::string& prefix = i == 0 && !guardFolder.empty() ? guardFolder : allowedPrefixes[i];
        if (!clean.empty() && under(clean, prefix))
            return true;
    }
    // Only the first refusal is kept, as later ones often follow from it. A path that could not be
    // made absolute matches no prefix and is noted as it was given.
    if (refusedPath.empty())
        refusedPath = clean.empty() ? std::string(path) : clean;
    errno = EACCES;
    return false;
}

// O_RDONLY has no bit of its own, so any of these bits marks a write; O_CREAT or O_TRUNC changes
// the file system even on a read-only open.
bool writesFlags(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
// "r" and "rb" pass as reads; "r+", "w", "a" and "wx" count as writes.
bool writesMode(const char* mode) { return mode && std::strpbrk(mode, "wax+") != nullptr; }

template <typename F>
F real(const char* name)
{
    // RTLD_NEXT searches after the object that makes this call. A plain lookup would find the
    // definitions below and they would call themselves without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void allow(const std::string& path)
{
    // absolutePath returns an empty text when the working folder cannot be read; as a prefix that
    // would break under.
    if (path.empty())
        return;
    std::lock_guard<std::mutex> lock(allowedMutex);
    allowedPrefixes.push_back(path);
}

}  // namespace

const QString& scratchFolder()
{
    // A static's initialiser runs once even when threads meet here, so the folder, the variables
    // and the first prefix are set a single time.
    static const QString folder = [] {
        // Kept for the process's life; removed when it ends normally.
        static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ravelin-fuzz-XXXXXX"));
        // Prefixes are compared as text, and getcwd reports a path with its links resolved, so the
        // scratch folder has to be known by its resolved name too.
        const QString path = QDir(dir.path()).canonicalPath();
        for (const char* sub : {"home", "config", "cache", "data", "tmp"})
            QDir(path).mkpath(QString::fromLatin1(sub));
        // The final 1 replaces a value inherited from the caller's environment.
        const auto set = [&path](const char* name, const char* sub) {
            setenv(name, (path + QLatin1Char('/') + QLatin1String(sub)).toLocal8Bit().constData(), 1);
        };
        set("HOME", "home");
        set("XDG_CONFIG_HOME", "config");
        set("XDG_CACHE_HOME", "cache");
        set("XDG_DATA_HOME", "data");
        set("TMPDIR", "tmp");
        // The working folder stays where it was: libFuzzer reads its corpus
        // by the paths it was given, and a file the program writes there is
        // a write outside the scratch folder.
        allow(path.toStdString());
        return path;
    }();
    return folder;
}

void allowWritesFromArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-artifact_prefix=", "-exact_artifact_path="}) {
            const size_t n = std::strlen(option);
            if (std::strncmp(argv[i], option, n) != 0)
                continue;
            // "out/crash-" is cut to "out/". A bare "crash-" has no separator: rfind gives npos,
            // npos + 1 wraps to 0, the value becomes empty and the working folder is allowed
            // instead.
            std::string value = argv[i] + n;
            // A prefix may end inside a folder ("out/crash-"): allow the folder.
            if (std::strcmp(option, "-artifact_prefix=") == 0 && !value.empty() && value.back() != '/')
                value = value.substr(0, value.rfind('/') + 1);
            allow(absolutePath(AT_FDCWD, value.empty() ? "." : value.c_str()));
        }
    }
}

WriteGuard::WriteGuard() : WriteGuard(QString()) {}

// The noted path and the narrowed folder are shared by the whole process, so guards must follow
// one another, not overlap: a second one would clear what the first had noted.
WriteGuard::WriteGuard(const QString& folder)
{
    // Comes before the lock and before guarding starts: the first call makes folders and takes
    // allowedMutex itself through allow, and that mutex cannot be locked twice by one thread.
    scratchFolder();
    {
        std::lock_guard<std::mutex> lock(allowedMutex);
        refusedPath.clear();
        guardFolder = folder.isEmpty() ? std::string() : absolutePath(AT_FDCWD, folder.toLocal8Bit().constData());
    }
    // Set last, so that no call is judged by the previous guard's folder.
    guarding = true;
}

WriteGuard::~WriteGuard() noexcept(false)
{
    guarding = false;
    std::string refused, folder;
    {
        std::lock_guard<std::mutex> lock(allowedMutex);
        // Swapping with empty strings takes the notes and resets the shared state in one step, and
        // the lock is free again before fail runs.
        refused.swap(refusedPath);
        folder.swap(guardFolder);
    }
    if (!refused.empty())
        fail(__FILE__, __LINE__,
             QStringLiteral("a write outside %1 was refused: %2")
                 .arg(folder.empty() ? scratchFolder() : QString::fromStdString(folder), QString::fromStdString(refused)));
}

}  // namespace rvlfuzz

// The leak checker's own switches, where the tree has one.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace rvlfuzz {

IgnoreLeaks::IgnoreLeaks()
{
    // A weak symbol that nothing defines has a null address, so in a build without the leak
    // checker both calls are skipped.
    if (__lsan_disable)
        __lsan_disable();
}

IgnoreLeaks::~IgnoreLeaks()
{
    // The leak checker counts disables per thread: these objects may nest, and each has to end on
    // the thread that made it.
    if (__lsan_enable)
        __lsan_enable();
}

void setUp(int* argc, char*** argv)
{
    // First, because Qt and the code under test read HOME and the XDG variables, which must point
    // into the scratch folder by then.
    scratchFolder();
    allowWritesFromArguments(*argc, *argv);
    // The program's debug lines for every input would cost more than the
    // input; warnings and worse still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // context.file is null where the caller was compiled without message context, which
        // release builds of Qt code are by default.
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s (%s:%d)\n", qPrintable(message), context.file ? context.file : "", context.line);
    });
    // QCoreApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // these must be static and not locals.
    static int appArgc = 1;
    static char name[] = "ravelin-fuzz";
    static char* appArgv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(appArgc, appArgv);
}

void fail(const char* file, int line, const QString& message)
{
    std::fprintf(stderr, "\n==fuzz check failed== %s:%d: %s\n", file, line, message.toLocal8Bit().constData());
    // abort need not flush stdio streams, so the message is pushed out before it.
    std::fflush(stderr);
    std::abort();
}

}  // namespace rvlfuzz

// ---- the file calls that write, as the program and Qt make them ----------
// Defined in the target program, so that they come before the C library's;
// each passes on to the next definition when the guard allows the path. The
// C library declares the path calls as not throwing, the open calls not.

using rvlfuzz::mayWrite;
using rvlfuzz::real;
using rvlfuzz::writesFlags;
using rvlfuzz::writesMode;

namespace {

// dirFd and path serve the check alone; rest holds the real call's arguments in its own order,
// which lets open and openat share this body.
template <typename F, typename... A>
int openLike(const char* name, int dirFd, const char* path, int flags, A... rest)
{
    static const F next = real<F>(name);
    // Read-only opens skip the check, so a target may read files anywhere. For a refused one
    // mayWrite has already set errno.
    if (writesFlags(flags) && !mayWrite(dirFd, path))
        return -1;
    return next(rest...);
}

mode_t modeOf(int flags, va_list args)
{
    // The caller passes a mode only when a file may be created; reading one otherwise is
    // undefined. O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared, or opening
    // a folder would count as creating.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

}  // namespace

// The real function is always given three arguments; the mode is 0 when the caller passed none,
// and open ignores it then.
#define RVLFUZZ_OPEN(name)                                                               \
    extern "C" int name(const char* path, int flags, ...)                               \
    {                                                                                    \
        va_list args;                                                                    \
        va_start(args, flags);                                                           \
        const mode_t mode = modeOf(flags, args);                                         \
        va_end(args);                                                                    \
        using F = int (*)(const char*, int, mode_t);                                     \
        return openLike<F>(#name, AT_FDCWD, path, flags, path, flags, mode);            \
    }
// As above, with the caller's folder descriptor handed to the check, so that a relative path is
// judged from that folder and not from the working one.
#define RVLFUZZ_OPENAT(name)                                                             \
    extern "C" int name(int dirFd, const char* path, int flags, ...)                    \
    {                                                                                    \
        va_list args;                                                                    \
        va_start(args, flags);                                                           \
        const mode_t mode = modeOf(flags, args);                                         \
        va_end(args);                                                                    \
        using F = int (*)(int, const char*, int, mode_t);                                \
        return openLike<F>(#name, dirFd, path, flags, dirFd, path, flags, mode);        \
    }
RVLFUZZ_OPEN(open)
RVLFUZZ_OPEN(open64)
RVLFUZZ_OPENAT(openat)
RVLFUZZ_OPENAT(openat64)

extern "C" int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
// Written as the equivalent open64 call, whose definition above makes the check, so it needs no
// lookup of its own.
extern "C" int creat64(const char* path, mode_t mode) { return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

// The C library's fopen opens the file internally without coming through the open defined above,
// so the mode text has to be checked here. A refusal returns null with errno set, like any failed
// fopen.
#define RVLFUZZ_FOPEN(name)                                                   \
    extern "C" FILE* name(const char* path, const char* mode)                \
    {                                                                         \
        static const auto next = real<FILE* (*)(const char*, const char*)>(#name); \
        if (writesMode(mode) && !mayWrite(AT_FDCWD, path))                    \
            return nullptr;                                                   \
        return next(path, mode);                                              \
    }
RVLFUZZ_FOPEN(fopen)
RVLFUZZ_FOPEN(fopen64)

#define RVLFUZZ_PATH_CALL(name, params, check, args)                 \
    extern "C" int name params noexcept                              \
    {                                                                \
        static const auto next = real<int(*) params>(#name);         \
        if (!(check))                                                \
            return -1;                                               \
        return next args;                                            \
    }
RVLFUZZ_PATH_CALL(unlink, (const char* p), mayWrite(AT_FDCWD, p), (p))
RVLFUZZ_PATH_CALL(unlinkat, (int d, const char* p, int f), mayWrite(d, p), (d, p, f))
RVLFUZZ_PATH_CALL(remove, (const char* p), mayWrite(AT_FDCWD, p), (p))
RVLFUZZ_PATH_CALL(rmdir, (const char* p), mayWrite(AT_FDCWD, p), (p))
RVLFUZZ_PATH_CALL(mkdir, (const char* p, mode_t m), mayWrite(AT_FDCWD, p), (p, m))
RVLFUZZ_PATH_CALL(mkdirat, (int d, const char* p, mode_t m), mayWrite(d, p), (d, p, m))
RVLFUZZ_PATH_CALL(truncate, (const char* p, off_t n), mayWrite(AT_FDCWD, p), (p, n))
RVLFUZZ_PATH_CALL(truncate64, (const char* p, off64_t n), mayWrite(AT_FDCWD, p), (p, n))
RVLFUZZ_PATH_CALL(rename, (const char* a, const char* b), mayWrite(AT_FDCWD, a) && mayWrite(AT_FDCWD, b), (a, b))
RVLFUZZ_PATH_CALL(renameat, (int da, const char* a, int db, const char* b), mayWrite(da, a) && mayWrite(db, b),
                  (da, a, db, b))
RVLFUZZ_PATH_CALL(renameat2, (int da, const char* a, int db, const char* b, unsigned f),
                  mayWrite(da, a) && mayWrite(db, b), (da, a, db, b, f))
RVLFUZZ_PATH_CALL(link, (const char* a, const char* b), mayWrite(AT_FDCWD, b), (a, b))
RVLFUZZ_PATH_CALL(linkat, (int da, const char* a, int db, const char* b, int f), mayWrite(db, b), (da, a, db, b, f))
RVLFUZZ_PATH_CALL(symlink, (const char* a, const char* b), mayWrite(AT_FDCWD, b), (a, b))
RVLFUZZ_PATH_CALL(symlinkat, (const char* a, int d, const char* b), mayWrite(d, b), (a, d, b))

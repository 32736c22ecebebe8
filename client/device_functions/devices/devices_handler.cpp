#include "device_functions/devices/devices_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>

#include <cstring>

using namespace rvl;

QMutex devices_handler::tarnlinkLock;

namespace {

// Instances are made and dropped on several threads (the dispatcher's pool,
// firmware updates). Racing loads and unloads of the same file have left
// Qt's record of the library unreleased, so they go one at a time. Never
// held together with tarnlinkLock.
QMutex libraryLoadLock;

QMutex folderMutex;  // guards libraryFolderOverride
QString libraryFolderOverride;

// A path the library can hold on to for the call: NUL-terminated UTF-16.
const char16_t* pathText(const QString& path) { return reinterpret_cast<const char16_t*>(path.utf16()); }

}  // namespace

void devices_handler::setLibraryFolder(const QString& folder)
{
    QMutexLocker locker(&folderMutex);
    libraryFolderOverride = folder;
}

QString devices_handler::libraryFolder()
{
    {
        QMutexLocker locker(&folderMutex);
        if (!libraryFolderOverride.isEmpty())
            return libraryFolderOverride;
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

devices_handler::devices_handler(QThread* /*thread*/, QObject* parent) : QObject(parent)
{
    // Only ever by absolute path: a bare name would let the loader's search
    // find a library planted elsewhere.
    const QString folder = libraryFolder();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return;
    QMutexLocker loading(&libraryLoadLock);
    library_.setFileName(QDir(folder).absoluteFilePath(QLatin1String(kLibraryFileName)));
    if (!library_.load())
        return;
#define RVL_TARNLINK_RESOLVE(name) entries_.name = reinterpret_cast<name##Fn>(library_.resolve(#name));
    TARNLINK_ENTRIES(RVL_TARNLINK_RESOLVE)
#undef RVL_TARNLINK_RESOLVE
}

devices_handler::~devices_handler()
{
    QMutexLocker loading(&libraryLoadLock);
    if (library_.isLoaded())
        library_.unload();
}

DeviceTable devices_handler::dcDevices()
{
    DeviceTable table;
    if (!entries_.dcDevices)
        return table;
    UsageFilter filter;
    QMutexLocker locker(&tarnlinkLock);
    entries_.dcDevices(table.data(), filter.bytes);
    return table;
}

bool devices_handler::dcDeviceExist(unsigned char* buffer)
{
    if (!entries_.dcDeviceExist)
        return false;
    int found;
    {
        QMutexLocker locker(&tarnlinkLock);
        found = entries_.dcDeviceExist(kBootLoaderId, buffer);
    }
    // Whatever the library left there, the text read back ends inside the buffer.
    buffer[kDeviceExistBufferSize - 2] = 0;
    buffer[kDeviceExistBufferSize - 1] = 0;
    return found != 0;
}

QString devices_handler::deviceExistPath(const unsigned char* buffer)
{
    QString path;
    for (int i = 0; i + 1 < kDeviceExistBufferSize; i += 2) {
        const char16_t c = char16_t(buffer[i] | (buffer[i + 1] << 8));
        if (c == 0)
            break;
        path.append(QChar(c));
    }
    return path;
}

bool devices_handler::Reset(const QString& path, int mode, int argument)
{
    if (!entries_.Reset)
        return false;
    QMutexLocker locker(&tarnlinkLock);
    return entries_.Reset(pathText(path), mode & 0xFF, argument & 0xFF) != 0;
}

void devices_handler::enterBootLoader(const QString& path)
{
    if (entries_.BootLoader)
        Reset(path, 1, 0);
}

bool devices_handler::dcNotifyDevice(const QString& path, unsigned char* data, int value)
{
    if (entries_.dcNotifyDevice) {
        QMutexLocker locker(&tarnlinkLock);
        entries_.dcNotifyDevice(pathText(path), data, value);
    }
    return false;
}

namespace {

template <typename Entry>
bool writeCopy(Entry entry, const QString& path, const unsigned char* buffer, int length, int index)
{
    if (!entry)
        return false;
    // The library may use the buffer it is handed as scratch space; the
    // caller's bytes stay as they were.
    unsigned char copy[kTarnlinkBufferSize];
    std::memcpy(copy, buffer, sizeof copy);
    QMutexLocker locker(&devices_handler::tarnlinkLock);
    return entry(pathText(path), copy, index & 0xFF, length) != 0;
}

template <typename Entry>
TarnlinkBuffer readCleared(Entry entry, const QString& path, int length, int index, bool* answered = nullptr)
{
    TarnlinkBuffer buffer{};
    if (answered)
        *answered = false;
    if (!entry)
        return buffer;
    QMutexLocker locker(&devices_handler::tarnlinkLock);
    const int result = entry(pathText(path), buffer.data(), index & 0xFF, length);
    if (answered)
        *answered = result != 0;
    return buffer;
}

}  // namespace

bool devices_handler::dcWriteProperty(const QString& path, const unsigned char* buffer, int length, int index)
{
    return writeCopy(entries_.dcWriteProperty, path, buffer, length, index);
}

bool devices_handler::dcWritePropertyForVDR(const QString& path, const unsigned char* buffer, int length, int index)
{
    return writeCopy(entries_.dcWritePropertyForVDR, path, buffer, length, index);
}

bool devices_handler::dcWriteStartTr(const QString& path, const unsigned char* buffer, int length, int index)
{
    return writeCopy(entries_.dcWriteStartTr, path, buffer, length, index);
}

bool devices_handler::dcWriteHFDData(const QString& path, const unsigned char* buffer, int length, int index)
{
    return writeCopy(entries_.dcWriteHFDData, path, buffer, length, index);
}

TarnlinkBuffer devices_handler::dcReadProperty(const QString& path, int length, int index, bool* answered)
{
    return readCleared(entries_.dcReadProperty, path, length, index, answered);
}

TarnlinkBuffer devices_handler::dcReadHFDData(const QString& path, int length, int index)
{
    return readCleared(entries_.dcReadHFDData, path, length, index);
}

bool devices_handler::dcEraseRom(const QString& path)
{
    if (!entries_.dcEraseRom)
        return false;
    QMutexLocker locker(&tarnlinkLock);
    return entries_.dcEraseRom(pathText(path)) == 0;
}

int devices_handler::dcWriteRom(const QString& path, const unsigned char* buffer, int length, int offset)
{
    if (!entries_.dcWriteRom)
        return 0;
    unsigned char copy[kTarnlinkBufferSize];
    std::memcpy(copy, buffer, sizeof copy);
    QMutexLocker locker(&tarnlinkLock);
    return entries_.dcWriteRom(pathText(path), copy, length, offset);
}

int devices_handler::CheckRom(const QString& path, int length, quint32 check)
{
    if (!entries_.CheckRom)
        return 0;
    QMutexLocker locker(&tarnlinkLock);
    return entries_.CheckRom(pathText(path), length, check);
}

void devices_handler::FinishUpdateRom(const QString& path)
{
    if (!entries_.FinishUpdateRom)
        return;
    QMutexLocker locker(&tarnlinkLock);
    entries_.FinishUpdateRom(pathText(path));
}

bool devices_handler::UpdateVersion(const QString& path)
{
    if (!entries_.UpdateVersion)
        return false;
    QMutexLocker locker(&tarnlinkLock);
    return entries_.UpdateVersion(pathText(path), 2, 17) != 0;
}

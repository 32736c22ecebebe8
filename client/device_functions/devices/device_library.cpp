#include "device_functions/devices/device_library.h"

#include "common/log_ring.h"
#include "device_functions/devices/devices_handler.h"

#include <QDir>

#include <dlfcn.h>

bool device_library::load(const char* fileName)
{
    if (handle_)
        return true;
    // Only ever by absolute path: a bare name would let the loader's search
    // find a library planted elsewhere.
    const QString folder = devices_handler::libraryFolder();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QByteArray path = QDir(folder).absoluteFilePath(QLatin1String(fileName)).toLocal8Bit();
    handle_ = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        logPrintf("device library %s not loaded: %s\n", path.constData(), why ? why : "unknown error");
    }
    return handle_ != nullptr;
}

void* device_library::entry(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

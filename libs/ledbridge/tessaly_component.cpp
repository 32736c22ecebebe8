#include "libs/ledbridge/tessaly_component.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace {

constexpr const char* kLibraryName = "libTessaly.so";

template <typename F>
F entry(void* library, const char* name)
{
    F function = reinterpret_cast<F>(dlsym(library, name));
    if (!function)
        throw std::runtime_error(std::string("Tessaly has no ") + name);
    return function;
}

TessalyComponent load()
{
    const std::string path = tessalyLibraryPath();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        throw std::runtime_error("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
    TessalyComponent component;
    component.create = entry<Tessaly_Class1_newFn>(library, "Tessaly_Class1_new");
    component.setLed = entry<Tessaly_Class1_setLedFn>(library, "Tessaly_Class1_setLed");
    component.release = entry<Tessaly_Class1_releaseFn>(library, "Tessaly_Class1_release");
    return component;
}

}  // namespace

std::string tessalyLibraryPath()
{
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&tessalyLibraryPath), &self) && self.dli_fname) {
        const std::string name = self.dli_fname;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            return name.substr(0, slash + 1) + kLibraryName;
    }
    return kLibraryName;
}

const TessalyComponent& tessalyComponent()
{
    // A failed load is tried again on the next call, as a missing assembly is.
    static std::mutex loadMutex;
    static TessalyComponent component;
    static bool loaded = false;
    std::lock_guard<std::mutex> lock(loadMutex);
    if (!loaded) {
        component = load();
        loaded = true;
    }
    return component;
}

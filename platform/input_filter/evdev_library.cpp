#include "platform/input_filter/evdev_library.h"

#include <cstdio>
#include <dlfcn.h>
#include <type_traits>

namespace rvl {

namespace {

const EvdevLibrary* load()
{
    void* handle = dlopen("libevdev.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "input filter: libevdev cannot be loaded (%s): no input device is read\n", dlerror());
        return nullptr;
    }
    static EvdevLibrary library;
    bool complete = true;
    auto bind = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
        if (!entry) {
            std::fprintf(stderr, "input filter: libevdev has no %s: no input device is read\n", name);
            complete = false;
        }
    };
    bind(library.newFromFd, "libevdev_new_from_fd");
    bind(library.free, "libevdev_free");
    bind(library.getName, "libevdev_get_name");
    bind(library.setName, "libevdev_set_name");
    bind(library.getIdVendor, "libevdev_get_id_vendor");
    bind(library.getIdProduct, "libevdev_get_id_product");
    bind(library.hasEventCode, "libevdev_has_event_code");
    bind(library.getEventValue, "libevdev_get_event_value");
    bind(library.grab, "libevdev_grab");
    bind(library.nextEvent, "libevdev_next_event");
    bind(library.uinputCreateFromDevice, "libevdev_uinput_create_from_device");
    bind(library.uinputDestroy, "libevdev_uinput_destroy");
    bind(library.uinputWriteEvent, "libevdev_uinput_write_event");
    return complete ? &library : nullptr;
}

}  // namespace

const EvdevLibrary* evdevLibrary()
{
    static const EvdevLibrary* const library = load();
    return library;
}

}  // namespace rvl

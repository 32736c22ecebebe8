#pragma once
// libevdev, bound when the evdev backend first opens the input devices.
//
// Only the hot-key filter reads the input devices, and it is off unless the
// window's brand asks for it: linked, the library would be loaded, relocated
// and kept in every run of the program for a feature that rests.
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

namespace rvl {

struct EvdevLibrary {
    decltype(&libevdev_new_from_fd) newFromFd;
    decltype(&libevdev_free) free;
    decltype(&libevdev_get_name) getName;
    decltype(&libevdev_set_name) setName;
    decltype(&libevdev_get_id_vendor) getIdVendor;
    decltype(&libevdev_get_id_product) getIdProduct;
    decltype(&libevdev_has_event_code) hasEventCode;
    decltype(&libevdev_get_event_value) getEventValue;
    decltype(&libevdev_grab) grab;
    decltype(&libevdev_next_event) nextEvent;
    decltype(&libevdev_uinput_create_from_device) uinputCreateFromDevice;
    decltype(&libevdev_uinput_destroy) uinputDestroy;
    decltype(&libevdev_uinput_write_event) uinputWriteEvent;
};

// The library, loaded on the first call; null (and said on stderr once) when
// it or one of its entries is missing.
const EvdevLibrary* evdevLibrary();

}  // namespace rvl

#pragma once
// Holder of one hidapi device handle. Nothing in the program opens a device
// through it, so the handle stays null and read() answers 0.
#include <hidapi/hidapi.h>

class hidSession {
public:
    // Starts hidapi (hid_init).
    hidSession();
    // Closes the handle when one is open and ends hidapi (hid_exit).
    ~hidSession();
    hidSession(const hidSession&) = delete;
    hidSession& operator=(const hidSession&) = delete;

    // hid_read_timeout on the open handle; 0 without touching buffer when none.
    int read(unsigned char* buffer, int length, int milliseconds);
    // Writes hidapi's compile-time and run-time versions to the log ring.
    void printVersionBanner();

private:
    hid_device* handle = nullptr;
};

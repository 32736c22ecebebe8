#include "device_functions/devices/hid_session.h"

#include "common/log_ring.h"

namespace {

// The hidapi version the banner names as the one the program was built for.
constexpr const char* kCompiledHidapiVersion = "0.11.2";

}  // namespace

hidSession::hidSession() { hid_init(); }

hidSession::~hidSession()
{
    if (handle)
        hid_close(handle);
    hid_exit();
}

int hidSession::read(unsigned char* buffer, int length, int milliseconds)
{
    if (!handle || length <= 0)
        return 0;
    return hid_read_timeout(handle, buffer, size_t(length), milliseconds);
}

void hidSession::printVersionBanner()
{
    logPrintf("hidapi test/example tool. Compiled with hidapi version %s, runtime version %s.\r\n",
              kCompiledHidapiVersion, hid_version_str());
    const hid_api_version* runtime = hid_version();
    if (runtime && runtime->major == 0 && runtime->minor == 11 && runtime->patch == 2)
        logPrintf("Compile-time version matches runtime version of hidapi.\n\n");
    else
        logPrintf("Compile-time version is different than runtime version of hidapi.\n]n");
}

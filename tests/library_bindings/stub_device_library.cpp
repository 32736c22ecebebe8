// Device libraries that lack entries, for what a binding does without them.
// STUB_KEYBOARD: the keyboard library's name with two entries, and an
// InitDevice that must never be reached; otherwise the mouse library's name
// with the four entries the mouse binding needs, without SetConfig.
#include <cstdint>
#include <cstdlib>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef STUB_KEYBOARD
STUB_EXPORT void SetHardwareInfo(uint16_t, uint16_t) {}
STUB_EXPORT int InitDevice(int) { std::abort(); }
#else
namespace {
int matrixWrites = 0;
}
STUB_EXPORT void SetHardwareInfo(uint16_t, uint16_t, uint16_t, uint32_t, const uint8_t*) {}
STUB_EXPORT int InitDevice(uintptr_t) { return 1; }
STUB_EXPORT int UnInitDevice() { return 1; }
STUB_EXPORT int SetKeyMatrix(int32_t*, const uint8_t*)
{
    ++matrixWrites;
    return 0;
}
STUB_EXPORT int stub_matrix_writes() { return matrixWrites; }
#endif

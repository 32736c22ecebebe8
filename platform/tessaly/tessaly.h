#pragma once
// The laptop lighting component: the type Class1 with a parameterless
// constructor and setLed(int32, int32, int32, int32). Callers load the
// library at run time and reach the type through these C entries; the
// constructor and setLed report failures as C++ exceptions, as the component
// does.
//
// This machine has no laptop lighting: the stand-in records every call (the
// newest 1000) for tests, which can also make the next construction or
// setLed throw.
#include <cstdint>

#define TESSALY_API extern "C" __attribute__((visibility("default")))

struct TessalyClass1;

TESSALY_API TessalyClass1* Tessaly_Class1_new();
TESSALY_API void Tessaly_Class1_setLed(TessalyClass1* object, int32_t a, int32_t b, int32_t c, int32_t d);
// Ends the object's life (the component's collector would).
TESSALY_API void Tessaly_Class1_release(TessalyClass1* object);

// Test controls. Lines read "new 3", "setLed 3 1 -2 300 4", "release 3", with
// the object's serial number.
TESSALY_API int tessaly_sim_log_count();
// Copies line index (NUL-terminated, cut to size) and returns its length.
TESSALY_API int tessaly_sim_log_line(int index, char* out, int size);
TESSALY_API void tessaly_sim_log_clear();
// The next call of that name ("new" or "setLed") throws: a std::runtime_error
// with the text, or an exception of no standard type when text is null.
TESSALY_API void tessaly_sim_throw_next(const char* call, const char* text);

using Tessaly_Class1_newFn = TessalyClass1* (*)();
using Tessaly_Class1_setLedFn = void (*)(TessalyClass1*, int32_t, int32_t, int32_t, int32_t);
using Tessaly_Class1_releaseFn = void (*)(TessalyClass1*);
using tessaly_sim_log_countFn = int (*)();
using tessaly_sim_log_lineFn = int (*)(int, char*, int);
using tessaly_sim_log_clearFn = void (*)();
using tessaly_sim_throw_nextFn = void (*)(const char*, const char*);

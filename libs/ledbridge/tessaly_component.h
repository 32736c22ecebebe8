#pragma once
// The lighting component, loaded from the application folder on first use and
// kept for the life of the process, as the runtime keeps a loaded assembly.
#include "platform/tessaly/tessaly.h"

#include <string>

struct TessalyComponent {
    Tessaly_Class1_newFn create = nullptr;
    Tessaly_Class1_setLedFn setLed = nullptr;
    Tessaly_Class1_releaseFn release = nullptr;
};

// The component's entries; throws std::runtime_error saying why when the
// component or one of its entries cannot be loaded.
const TessalyComponent& tessalyComponent();

// The file the component is loaded from: libTessaly.so beside this library.
std::string tessalyLibraryPath();

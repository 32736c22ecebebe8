# The simulator's controls; the device libraries are loaded from the
# application folder, as the program loads them.
set(FUZZ_LIBS hidport_sim hidport)
set(FUZZ_DEPENDS Quarnel Selvik)

# The descriptor parser is built into the HID port libraries, not exported.
set(FUZZ_LIBS hidport_parts)

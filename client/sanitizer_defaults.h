#pragma once
// For sanitizer builds only (nothing calls these otherwise): Chromium inside
// Qt WebEngine, fontconfig and the headless screen keep process-lifetime
// objects they never free; with full allocation stacks they are told apart
// from ours. These define the sanitizer runtime's hooks for a whole program:
// include this once, in the file that holds the program's main.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebEngineCore.so\nleak:libfontconfig.so\nleak:libqoffscreen.so\n";
}

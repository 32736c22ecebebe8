// The shell's tests run inside one offscreen QApplication.
#include <gtest/gtest.h>

#include <QApplication>

// Sanitizer builds: the headless screen and the web engine of the program
// under test keep process-lifetime objects they never free.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebEngineCore.so\nleak:libfontconfig.so\nleak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Entry of the browser tests: one QApplication for the whole program, headless,
// with the process set up the way the program sets itself up.
#include "cefclient/client_app.h"

#include <gtest/gtest.h>

#include <QApplication>

// For sanitizer builds only (nothing calls these otherwise). Chromium inside
// Qt WebEngine keeps process-lifetime objects that it never frees; with full
// allocation stacks they are recognised as its own (and the headless screen
// objects they hold) and not reported as leaks.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5WebEngineCore.so\nleak:libfontconfig.so\nleak:libqoffscreen.so\n";
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    ClientApp app;
    app.prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    return RUN_ALL_TESTS();
}

// Entry of the browser tests: one application object of the program's own
// class for the whole program, headless, with the process set up the way the
// program sets itself up. It serves no single instance: nothing calls
// checkSingleInstance.
#include "application/application.h"
#include "cefclient/client_app.h"
#include "sanitizer_defaults.h"

#include <gtest/gtest.h>


int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    ClientApp app;
    app.prepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    Application qapp(argc, argv);
    return RUN_ALL_TESTS();
}

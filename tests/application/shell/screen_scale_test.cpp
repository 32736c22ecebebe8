#include "shell/page_commands.h"
#include "application/qt_print.h"
#include "shell/screen_scale.h"

#include <gtest/gtest.h>

namespace {

// The window grows with the DPI step, and never beyond the screen's room.
TEST(ScreenScaleTest, WindowSizeFollowsTheDpiStepWithinTheScreen)
{
    const QSize large(4000, 3000);
    struct Case {
        double dpi;
        QSize available;
        QSize size;
    } cases[] = {
        {96, large, {1200, 800}},  {105, large, {1200, 800}},  {106, large, {1500, 1000}}, {120, large, {1500, 1000}},
        {134, large, {1500, 1000}}, {144, large, {1800, 1200}}, {168, large, {2100, 1400}}, {172, large, {2100, 1400}},
        {173, large, {2400, 1600}}, {192, large, {2400, 1600}}, {288, large, {2400, 1600}}, {72, large, {1200, 800}},
        {96, {1280, 690}, {1200, 690}},   // a 1280 x 720 screen with a panel
        {96, {1024, 768}, {1024, 768}},   // both sides
        {144, {1920, 1040}, {1800, 1040}},
        {96, {0, 0}, {1200, 800}},        // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(mainWindowSizeFor(dpiStepFor(c.dpi), c.available), c.size) << c.dpi << " dpi on " << c.available.width() << "x" << c.available.height();
}

TEST(ScreenScaleTest, ScreenFactorIsDesktopHeightOver1080)
{
    EXPECT_FLOAT_EQ(screenFactorFor(1080), 1.0f);
    EXPECT_NEAR(screenFactorFor(720), 0.6667f, 1e-4);
    EXPECT_NEAR(screenFactorFor(1440), 1.3333f, 1e-4);
}

// The pop-up grows with screens of 1080 lines and more, and keeps the page's
// size on smaller ones; texts that are no number count as 0, and a side is
// at least 1.
TEST(ScreenScaleTest, PopupSizes)
{
    struct Case {
        const char* width;
        const char* height;
        int desktopHeight;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"400", "300", 1080, 450, 300}, {"400", "300", 900, 400, 300}, {"400", "300", 1440, 583, 400},
        {"400.9", "300.9", 900, 400, 300}, {"abc", "", 1080, 50, 1},     {"abc", "", 720, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCommands::popupSize(c.width, c.height, screenFactorFor(c.desktopHeight), QSize(2560, 1400)),
                  QSize(c.expectedWidth, c.expectedHeight))
            << c.width << "x" << c.height << " on " << c.desktopHeight;
}

}  // namespace

#include "page_commands.h"
#include "qt_print.h"
#include "screen_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenScaleTest, WindowSizeFollowsTheDpiStep)
{
    struct Case {
        double dpi;
        int width, height;
    } cases[] = {
        {96, 1200, 800},  {105, 1200, 800},  {106, 1500, 1000}, {120, 1500, 1000}, {134, 1500, 1000},
        {144, 1800, 1200}, {168, 2100, 1400}, {172, 2100, 1400}, {173, 2400, 1600}, {192, 2400, 1600},
        {288, 2400, 1600}, {72, 1200, 800},
    };
    for (const Case& c : cases) {
        const float s = dpiStepFor(c.dpi);
        EXPECT_EQ(int(1200 * s), c.width) << c.dpi;
        EXPECT_EQ(int(800 * s), c.height) << c.dpi;
    }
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

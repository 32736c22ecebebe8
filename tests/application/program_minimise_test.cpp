// Minimising the real program's window on an X screen: under a window manager
// the window goes off the screen as asked; on a screen without one, where
// nothing would take it away, the program leaves it as it is, so its page
// keeps painting, and the page offers no minimise button.
#include "program_fixture.h"
#include "virtual_screen.h"

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","serial":"MS1",
   "battery":76,"status":1}
]})";

// The colour of a patch the page paints after the request: found on the
// screen, the page painted a frame since.
constexpr QRgb kMarker = qRgb(3, 252, 5);

bool showsMarker(const QImage& screen)
{
    auto near = [](int a, int b) { return qAbs(a - b) <= 2; };
    for (int y = 0; y < screen.height(); y += 4) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 4) {
            if (near(qRed(line[x]), qRed(kMarker)) && near(qGreen(line[x]), qGreen(kMarker))
                && near(qBlue(line[x]), qBlue(kMarker)))
                return true;
        }
    }
    return false;
}

class ProgramMinimiseTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    ProgramMinimiseTest() : ProgramTest(kScenario) {}

    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(screen_.start());
        if (GetParam()) {
            ASSERT_TRUE(screen_.startWindowManager());
        }
        env_.insert("DISPLAY", screen_.display());
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }

    VirtualScreen screen_;
};

TEST_P(ProgramMinimiseTest, TheWindowIsMinimisedOnlyWhereSomethingTakesItOffTheScreen)
{
    const bool manager = GetParam();
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    EXPECT_TRUE(pageCommand(page, "GetProgramInfo").contains(manager ? R"("minimise":true)" : R"("minimise":false)"));
    EXPECT_EQ(waitInPage(page, QString("document.getElementById('window-minimise').hidden === %1 && 'as told'")
                                   .arg(manager ? "false" : "true"),
                         "document.getElementById('window-minimise').hidden"),
              "as told");

    // Asked all the same, as a page that does not know would ask; the answer
    // to the next request comes after the minimise request was handled.
    send(page, R"({"FuncName":"MinisizeWindow"})");
    pageCommand(page, "GetProgramInfo");
    if (manager) {
        EXPECT_EQ(waitInPage(page, "document.visibilityState === 'hidden'", "document.visibilityState"), "true");
        return;
    }
    const QString painted = page.evaluate(QString(R"(new Promise(function (resolve) {
            var patch = document.createElement('div');
            patch.style.cssText = 'position:fixed;left:0;top:0;width:300px;height:200px;z-index:100000;'
                + 'background:rgb(%1,%2,%3)';
            document.body.appendChild(patch);
            setTimeout(function () { resolve('no frame, ' + document.visibilityState); }, 10000);
            requestAnimationFrame(function () { requestAnimationFrame(function () {
                resolve(document.visibilityState);
            }); });
        }))").arg(qRed(kMarker)).arg(qGreen(kMarker)).arg(qBlue(kMarker)), QDeadlineTimer(20000)).toString();
    EXPECT_EQ(painted, "visible") << "the page stopped painting";
    // Paced by the program: a pause ends early only if it ends.
    const QDeadlineTimer deadline(10000);
    while (!showsMarker(screen_.image()) && !deadline.hasExpired())
        first_.waitForFinished(100);
    EXPECT_TRUE(showsMarker(screen_.image())) << "the screen does not show what the page painted";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ProgramMinimiseTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Openbox" : "None";
                         });

}  // namespace

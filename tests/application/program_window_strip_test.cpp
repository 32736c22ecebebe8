// The frameless windows of the real program are moved, minimised and closed
// from the page's own title strips: the main window's header drags it, and on
// a desktop without a tray its close button first says that closing only
// hides the program and how to quit; the quick settings window is dragged and
// closed from its own strip, and offers no hot keys where the hot-key filter
// does not run.
#include "program_fixture.h"

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","serial":"MS1",
   "battery":76,"status":1}
]})";

class ProgramWindowStripTest : public ProgramTest {
protected:
    ProgramWindowStripTest() : ProgramTest(kScenario) {}

    // Drags the element of the page's title strip (selector) by (dx, dy)
    // with the mouse, as a user does, after a drag of 40 pixels that starts
    // on the element `first` (none when empty); how far the window moved in
    // all, as "dx,dy", once it is where the drag took it (else after 10 s).
    static QString dragBy(DevToolsClient& page, const QString& selector, int dx, int dy, const QString& first = {})
    {
        return page.evaluate(QString(R"(new Promise(function (resolve) {
                var x0 = screenX, y0 = screenY;
                var at = function (type, target, x, y) {
                    target.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, button: 0,
                                                               screenX: x, screenY: y}));
                };
                var first = %4;
                if (first) {
                    at('mousedown', document.querySelector(first), 100, 100);
                    at('mousemove', document, 140, 100);
                    at('mouseup', document, 140, 100);
                }
                at('mousedown', document.querySelector('%1'), 500, 300);
                at('mousemove', document, 500 + %2 / 2, 300 + %3 / 2);
                at('mousemove', document, 500 + %2, 300 + %3);
                at('mouseup', document, 500 + %2, 300 + %3);
                var until = Date.now() + 10000;
                (function look() {
                    if ((screenX === x0 + %2 && screenY === y0 + %3) || Date.now() > until)
                        resolve((screenX - x0) + ',' + (screenY - y0));
                    else setTimeout(look, 20);
                })();
            }))").arg(selector).arg(dx).arg(dy).arg(jsText(first)), QDeadlineTimer(15000)).toString();
    }

    // From now on the page notes the texts of its requests in __asked.
    static void noteRequests(DevToolsClient& page)
    {
        act(page, R"(
            window.__asked = [];
            var ask = window.ClientRequest;
            window.ClientRequest = function (q) { window.__asked.push(q.request); return ask(q); };)");
    }
};

TEST_F(ProgramWindowStripTest, TheMainWindowIsMovedMinimisedAndClosedFromItsTitleStrip)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_EQ(waitInPage(page, "!!document.getElementById('window-close')", "document.querySelector('header').outerHTML"),
              "true");
    EXPECT_EQ(dragBy(page, "header.top h1", 30, -10), "30,-10");
    // A drag that starts on a control of the strip is that control's, not a move.
    EXPECT_EQ(dragBy(page, "header.top #status", 5, 5, "#refresh"), "5,5");

    // This desktop has no tray: the page says so before the window goes.
    noteRequests(page);
    act(page, "document.getElementById('window-close').click();");
    const QString question = waitInPage(page, "document.getElementById('window-close-question').textContent",
                                        "document.body.textContent");
    EXPECT_TRUE(question.contains("closing only hides Ravelin") && question.contains("Start Ravelin again")
                && question.contains("To quit it, end Ravelin in the system monitor, run pkill -ix ravelin"))
        << question.toStdString();
    EXPECT_EQ(page.evaluate("document.visibilityState + ' ' + __asked.length", QDeadlineTimer(5000)).toString(),
              "visible 0")
        << "the window went before the user agreed";
    act(page, "document.getElementById('window-close-hide').click();");
    EXPECT_EQ(waitInPage(page, "document.visibilityState === 'hidden' && __asked.join(' | ')", "document.visibilityState"),
              R"({"FuncName":"CloseX"})");
    EXPECT_EQ(first_.state(), QProcess::Running) << "closing ended the program";

    // What the page said holds: a second start brings the window back.
    start(second_, false);
    ASSERT_TRUE(second_.waitForFinished(30000)) << "the second instance did not end";
    EXPECT_EQ(waitInPage(page, "document.visibilityState === 'visible'", "document.visibilityState"), "true");

    act(page, "document.getElementById('window-minimise').click();");
    EXPECT_EQ(waitInPage(page, "document.visibilityState === 'hidden' && __asked[1]", "document.visibilityState"),
              R"({"FuncName":"MinisizeWindow"})");
}

TEST_F(ProgramWindowStripTest, TheQuickSettingsWindowIsMovedAndClosedFromItsStripAndOffersNoHotKeysHere)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 1", "document.body.textContent",
                         40000),
              "true");
    act(page, "document.getElementById('panel-quick').click();");
    DevToolsClient quick;
    ASSERT_TRUE(connectToPage(quick, "/quick_set.html"));
    ASSERT_EQ(waitInPage(quick, "document.querySelectorAll('.quick-levels button').length === 4 && "
                                "!!document.getElementById('quick-no-hot-keys') && "
                                "document.querySelectorAll('kbd').length + ' ' + "
                                "!!document.getElementById('hot-key-target') + ' ' + "
                                "document.getElementById('status').textContent",
                         "document.body.textContent", 40000),
              "0 false 1 mouse");

    const int mainX = page.evaluate("screenX", QDeadlineTimer(5000)).toInt();
    EXPECT_EQ(dragBy(quick, "header.top h1", -25, 15), "-25,15");
    EXPECT_EQ(page.evaluate("screenX", QDeadlineTimer(5000)).toInt(), mainX) << "the main window moved with it";

    act(quick, "document.getElementById('window-close').click();");
    EXPECT_TRUE(pageGone("/quick_set.html")) << "the quick settings window did not close";
}

}  // namespace

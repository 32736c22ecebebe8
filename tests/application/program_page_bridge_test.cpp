// The page bridge in the real program: an event registration outlives no
// sub-frame that made it, the portal's icon font loads from the package, and
// pages of another origin (a frame in the main page, a remote page in a
// pop-up) neither move the program's windows nor hear its events.
#include "cefclient/page_server.h"
#include "program_fixture.h"

namespace {

const QByteArray kScenario = R"({"devices":[)" + kPropertyKeyboard + "]}";

// A page of another origin: it asks to move and minimise its window, and notes
// every event it hears and every answer it gets. Shown in a window of its own
// it waits until its channel to the program is up (the bridge sends what the
// page registered once it is), so that its requests go out when it makes them.
const QByteArray kForeignPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
window.__seen = [];
function tell(text) { __seen.push(text); if (parent !== window) parent.postMessage({foreign: text}, '*'); }
var sent = 0;
if (parent === window) {
    var wire = qt.webChannelTransport, wireSend = wire.send;
    wire.send = function (data) { ++sent; return wireSend.call(wire, data); };
}
setMessageCallback('OnNotifySaveXml', function () { tell('event'); });
setMessageCallback('DevicesChanged', function () { tell('event'); });
function onceWired(f) { if (parent !== window || sent) f(); else setTimeout(function () { onceWired(f); }, 10); }
function ask(request) {
    onceWired(function () {
        ClientRequest({request: request, onSuccess: function (t) { tell('ok:' + t); },
                       onFailure: function (c, t) { tell('fail:' + t); }});
    });
}
window.addEventListener('load', function () {
    if (parent !== window) { ask('MoveWindow:40,50,0,0'); ask('{"FuncName":"MinisizeWindow"}'); tell('sent'); }
});
</script></head><body>foreign</body></html>)";

class ProgramPageBridgeTest : public ProgramTest {
protected:
    ProgramPageBridgeTest() : ProgramTest(kScenario) {}

    // Shows a page of the portal that registers for no event in the main
    // window (one of the front-end's scripts, shown as text), so that the
    // test's own registrations are the first; false when it did not load.
    bool showBarePortalPage(DevToolsClient& page)
    {
        page.evaluate("location.href = 'js/app.js'; 'moving'", QDeadlineTimer(10000));
        // Asked while the old page may still be there: its going ends the
        // call, and the call is made again in the new page.
        return page.evaluateOnceReady(R"(new Promise(function (resolve) {
                (function ready() {
                    if (/app\.js$/.test(location.href) && document.readyState === 'complete' &&
                        typeof setMessageCallback === 'function') resolve('ready');
                    else setTimeout(ready, 20);
                })();
            }))", QDeadlineTimer(30000), [this] { first_.waitForFinished(50); }).toString() == "ready";
    }

    // The main page asks to move its window by 10 pixels to the right; the
    // window's left edge as `shown` sees it once it has left x0 (x0 itself
    // after 10 s).
    static int leftEdgeAfterOwnMove(DevToolsClient& page, DevToolsClient& shown, int x0)
    {
        const QString moved = page.evaluate(R"(new Promise(function (resolve) {
                ClientRequest({request: 'MoveWindow:10,0,0,0', onSuccess: function () { resolve('moved'); }});
            }))", QDeadlineTimer(10000)).toString();
        EXPECT_EQ(moved, "moved");
        return shown.evaluate(QString(R"(new Promise(function (resolve) {
                var until = Date.now() + 10000;
                (function look() {
                    if (screenX !== %1 || Date.now() > until) resolve(screenX); else setTimeout(look, 20);
                })();
            }))").arg(x0), QDeadlineTimer(15000)).toInt();
    }
};

TEST_F(ProgramPageBridgeTest, TheIconFontLoadsFromThePackage)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString status = page.evaluate(R"(new Promise(function (resolve) {
            var until = Date.now() + 20000;
            (function look() {
                var found = '';
                document.fonts.forEach(function (f) {
                    if (f.family.replace(/"/g, '') === 'ravelin-icons') found = f.status;
                });
                if (found === 'loaded' || found === 'error' || Date.now() > until) resolve(found || 'no face');
                else setTimeout(look, 50);
            })();
        }))", QDeadlineTimer(30000)).toString();
    EXPECT_EQ(status, "loaded");
}

// A client page in a sub-frame takes "OnNotifySaveXml" first; once the
// sub-frame is removed, the top page's own registration is the one the device
// answer reaches.
TEST_F(ProgramPageBridgeTest, ARemovedSubFrameHoldsNoEventName)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(showBarePortalPage(page));
    const QString framed = page.evaluate(R"(new Promise(function (resolve) {
            var frame = document.createElement('iframe');
            frame.onload = function () {
                // The sub-frame's own page has registered by the time its load ends.
                resolve(typeof frame.contentWindow.setMessageCallback);
            };
            frame.src = '../client.html';
            document.body.appendChild(frame);
        }))", QDeadlineTimer(30000)).toString();
    ASSERT_EQ(framed, "function");
    page.evaluate("document.querySelector('iframe').remove(); 'removed'", QDeadlineTimer(10000));
    EXPECT_EQ(page.evaluate(lightingEchoScript(), QDeadlineTimer(30000)).toString(),
              QString(kLightingRequest));
}

// A frame of another origin inside the main page asks to move and minimise
// the main window: nothing happens; the page's own move request still works.
TEST_F(ProgramPageBridgeTest, AForeignFrameCannotMoveTheMainWindow)
{
    PageServer server({{"/foreign.html", kForeignPage}});
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(showBarePortalPage(page));
    const int x0 = page.evaluate("screenX", QDeadlineTimer(10000)).toInt();
    const QString sent = page.evaluate(QString(R"(new Promise(function (resolve) {
            window.__foreign = [];
            window.addEventListener('message', function (e) {
                if (e.data && e.data.foreign) { __foreign.push(e.data.foreign); if (e.data.foreign === 'sent') resolve('sent'); }
            });
            setTimeout(function () { resolve('nothing sent'); }, 20000);
            var frame = document.createElement('iframe');
            frame.src = %1;
            document.body.appendChild(frame);
        }))").arg(jsText(server.url("/foreign.html"))), QDeadlineTimer(30000)).toString();
    ASSERT_EQ(sent, "sent");
    // The frame's requests went out through this page's bridge before this one.
    EXPECT_EQ(leftEdgeAfterOwnMove(page, page, x0), x0 + 10) << "the window moved by more than the page's own request";
    EXPECT_EQ(page.evaluate("document.visibilityState", QDeadlineTimer(10000)).toString(), "visible");
    EXPECT_EQ(page.evaluate(lightingEchoScript(), QDeadlineTimer(30000)).toString(),
              QString(kLightingRequest));
    EXPECT_EQ(page.evaluate("__foreign.join(',')", QDeadlineTimer(10000)).toString(), "sent")
        << "the foreign frame was answered or heard an event";
}

// A remote page opened with "OpenView" asks to move its pop-up: it stays
// where it is, and the device answers of the main page never reach it. The
// requests for it carry the brand as their whole user agent.
TEST_F(ProgramPageBridgeTest, ARemotePageInAPopUpCannotMoveItOrHearEvents)
{
    PageServer server({{"/remote.html", kForeignPage}});
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(showBarePortalPage(page));
    page.evaluate(QString("ClientRequest({request: JSON.stringify({FuncName: 'OpenView', Url: %1, Width: '300', "
                          "Height: '200'})}); 'opening'")
                      .arg(jsText(server.url("/remote.html"))),
                  QDeadlineTimer(10000));
    const QUrl socket = DevToolsClient::findPage(
        port_, "/remote.html", QDeadlineTimer(30000), [this] { return first_.state() == QProcess::Running; },
        [this] { first_.waitForFinished(100); });
    ASSERT_TRUE(socket.isValid()) << "the pop-up did not show the remote page";
    DevToolsClient remote;
    ASSERT_TRUE(remote.connectTo(socket, QDeadlineTimer(10000)));
    const QString loaded = remote.evaluateOnceReady(R"(new Promise(function (resolve) {
            (function ready() {
                if (document.readyState === 'complete' && typeof onceWired === 'function')
                    onceWired(function () { resolve(String(screenX)); });
                else setTimeout(ready, 20);
            })();
        }))", QDeadlineTimer(30000), [this] { first_.waitForFinished(50); }).toString();
    ASSERT_FALSE(loaded.isEmpty());
    const int x0 = loaded.toInt();
    remote.evaluate("ask('MoveWindow:40,50,0,0'); ask('{\"FuncName\":\"MinisizeWindow\"}'); 'asked'",
                    QDeadlineTimer(10000));
    // A device answer to the main page: by the time it is back, the pop-up's
    // request has long been handled.
    EXPECT_EQ(page.evaluate(lightingEchoScript(), QDeadlineTimer(30000)).toString(),
              QString(kLightingRequest));
    EXPECT_EQ(remote.evaluate("screenX", QDeadlineTimer(10000)).toInt(), x0) << "the remote page moved its pop-up";
    EXPECT_EQ(remote.evaluate("document.visibilityState", QDeadlineTimer(10000)).toString(), "visible");
    EXPECT_EQ(remote.evaluate("__seen.join(',')", QDeadlineTimer(10000)).toString(), "")
        << "the remote page was answered or heard an event";

    const QList<QByteArray> heads = server.requestHeads();
    ASSERT_FALSE(heads.isEmpty());
    for (const QByteArray& head : heads) {
        QList<QByteArray> agents;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("user-agent:"))
                agents << line.mid(11).trimmed();
        EXPECT_EQ(agents, QList<QByteArray>{"Halvard"}) << head.constData();
    }
}

}  // namespace

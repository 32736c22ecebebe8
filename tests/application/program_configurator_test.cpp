// The configurator as a user works it, in the real program on a virtual X
// screen: choose a mouse, change its lighting, a DPI level and the report
// rate, give a button a key combination and another a recorded macro, all
// through the page's own controls; the device library's journal shows each
// write and the page confirms each change. Then a picture of the window. And
// the quick settings window, which works on the same settings and closes from
// its own title strip.
#include "program_fixture.h"
#include "xwd_image.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","bluetooth":"5.0",
   "serial":"MS1","battery":76,"status":1,
   "properties":{"7":"4c00","162":"02","163":"03","164":"02","165":"00"}},
  {"path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","firmware":"QWT-GKC-V1.1.1 05","serial":"KB1",
   "battery":100,"status":1}
]})";

const char* const kMousePath = R"(\\?\hid#vid_276d&pid_2238&mi_01&col02#m1)";

class ConfiguratorTest : public ProgramTest {
protected:
    ConfiguratorTest() : ProgramTest(kScenario) {}

    // A virtual screen of a common desktop size for the program's window,
    // kept in a file that shows what the screen shows.
    void SetUp() override
    {
        ProgramTest::SetUp();
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing: scripts/install-deps installs it";
        screenDir_ = dir_.filePath("screen");
        QDir().mkpath(screenDir_);
        xvfb_.setProgram(xvfb);
        xvfb_.setArguments({"-displayfd", "1", "-screen", "0", "1920x1080x24", "-dpi", "96", "-nocursor", "-fbdir",
                            screenDir_, "-nolisten", "tcp"});
        xvfb_.start();
        ASSERT_TRUE(xvfb_.waitForStarted(10000));
        // The server writes its display number once it takes connections.
        QByteArray number;
        const QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && !deadline.hasExpired() && xvfb_.state() == QProcess::Running) {
            xvfb_.waitForReadyRead(200);
            number += xvfb_.readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start: " << xvfb_.readAllStandardError().toStdString();
        env_.insert("DISPLAY", ":" + QString::fromLatin1(number.trimmed()));
        env_.insert("QT_QPA_PLATFORM", "xcb");
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.terminate();
            if (!xvfb_.waitForFinished(5000))
                xvfb_.kill();
        }
    }

    // The data of the mouse's property writes to index, in order.
    QStringList writes(int index) const { return propertyWrites(kMousePath, index); }

    QProcess xvfb_;
    QString screenDir_;
};

TEST_F(ConfiguratorTest, UserConfiguresAMouseAndEveryChangeIsWrittenAndConfirmed)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));

    // The list shows the devices by their own names; the user chooses the mouse.
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 2 && "
                               "Array.from(document.querySelectorAll('.device-name')).map(e => e.textContent).join()",
                         "document.getElementById('device-list').textContent", 40000),
              "TM452P,T456");
    act(page, "document.querySelector('.device-item[data-key=\"QWT-GMC-V1.1.0\"]').click();");
    ASSERT_EQ(waitInPage(page, "document.getElementById('device-name').textContent === 'T456' && "
                               "document.getElementById('lighting-read-state').dataset.state === 'done'",
                         "document.getElementById('panel').textContent", 30000),
              "true");

    // Opening the mouse read its lighting and battery back into the page.
    EXPECT_EQ(page.evaluate("['LightMode', 'LightBrightness', 'LightSpeed'].map(n => "
                            "document.getElementById('light-' + n).value).join() + ' ' + "
                            "document.getElementById('device-battery').textContent",
                            QDeadlineTimer(10000)).toString(),
              "2,3,2 76 %");

    // Lighting: a colour and a brightness, each its own request.
    act(page, R"(
        var colour = document.getElementById('light-LightRGB');
        colour.value = '#12ab34';
        colour.dispatchEvent(new Event('change', {bubbles: true}));
        var brightness = document.getElementById('light-LightBrightness');
        brightness.value = '1';
        brightness.dispatchEvent(new Event('input', {bubbles: true}));
        brightness.dispatchEvent(new Event('change', {bubbles: true}));)");
    expectConfirmed(page, "light-LightRGB-state");
    expectConfirmed(page, "light-LightBrightness-state");

    // DPI level 3 gets 3200 CPI and becomes the active level; 500 reports a second.
    act(page, R"(
        document.getElementById('tab-performance').click();
        var x = document.getElementById('dpi-2-x');
        x.value = '3200';
        x.dispatchEvent(new Event('change', {bubbles: true}));
        var rate = document.getElementById('report-rate');
        rate.value = '500';
        rate.dispatchEvent(new Event('change', {bubbles: true}));)");
    expectConfirmed(page, "dpi-2-state");
    expectConfirmed(page, "report-rate-state");
    EXPECT_EQ(page.evaluate("document.getElementById('dpi-2-active').checked", QDeadlineTimer(5000)).toBool(), true);

    // Button 5 becomes Ctrl + C.
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button4').click();
        document.getElementById('assign-kind-keys').click();
        document.getElementById('assign-mod-LCTRL').checked = true;
        document.getElementById('assign-key').value = 'C';
        document.getElementById('assign-apply').click();)");
    expectConfirmed(page, "assign-state");

    // A macro recorded from key presses, with a pause added by hand and moved
    // to its place, kept in the library and played twice by button 4.
    act(page, R"(
        document.getElementById('tab-macros').click();
        document.getElementById('macro-record-pauses').checked = false;
        document.getElementById('macro-record').click();
        [['keydown', 'ControlLeft', 17], ['keydown', 'KeyC', 67], ['keyup', 'KeyC', 67], ['keyup', 'ControlLeft', 17],
         ['keydown', 'Escape', 27]].forEach(function (k) {
            document.body.dispatchEvent(new KeyboardEvent(k[0], {code: k[1], key: k[1], bubbles: true, cancelable: true}));
        });
        var kind = document.getElementById('macro-add-kind');
        kind.value = 'delay';
        kind.dispatchEvent(new Event('change'));
        document.getElementById('macro-add-ms').value = '50';
        document.getElementById('macro-add').click();
        for (var i = 5; i > 2; --i)
            document.querySelector('[aria-label="Move event ' + i + ' up"]').click();
        document.getElementById('macro-name').value = 'Copy';
        document.getElementById('macro-save').click();)");
    EXPECT_EQ(page.evaluate("Array.from(document.querySelectorAll('#macro-events li')).map(e => e.title).join('; ')"
                            " + ' | ' + document.getElementById('macro-state').textContent",
                            QDeadlineTimer(5000)).toString(),
              "Press Left Ctrl; Wait 50 ms; Press C; Release C; Release Left Ctrl | Saved in slot 1.");
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button3').click();
        document.getElementById('assign-kind-macro').click();
        document.getElementById('assign-macro').value = '1';
        document.getElementById('assign-repeat').value = '2';
        document.getElementById('assign-apply').click();)");
    expectConfirmed(page, "assign-state");
    EXPECT_EQ(page.evaluate("['Button3', 'Button4'].map(b => document.querySelector('#pick-' + b + ' .pick-assignment')"
                            ".textContent).join(', ')",
                            QDeadlineTimer(5000)).toString(),
              "Macro “Copy” × 2, Ctrl + C");

    // What reached the mouse, property by property.
    const std::map<int, QStringList> expected = {
        {160, {"00", "00"}},                          // the lighting mode, with each light change
        {166, {"12ab34"}},                            // colour
        {163, {"01"}},                                // brightness
        {171, {"02"}},                                // the active DPI level
        {174, {"0140004000000000"}},                  // level 3: 3200 / 50 = 0x40 for both axes
        {178, {"02"}},                                // 500 reports a second
        {15, {"010000000000000000000002010600"}},     // Ctrl + C: mask 1, key 06
        {14, {"010102000000000000000004b50f00"        // a macro of 15 items, played twice
              "84e000063200840600040600" "04e000"}},
    };
    for (const auto& [index, data] : expected)
        EXPECT_EQ(writes(index), data) << "property " << index;

    // Every change the user made is confirmed in the list of recent changes.
    EXPECT_EQ(waitInPage(page, "Array.from(document.querySelectorAll('#activity-list .change-state')).every("
                               "e => e.dataset.state === 'done') && 'all'",
                         "document.getElementById('activity-list').textContent"),
              "all");

    // The picture: the buttons with what they now do, painted, in the window
    // on the screen.
    act(page, "document.getElementById('pick-Button4').click();");
    const QJsonObject panel = page.evaluate(R"(new Promise(function (resolve) {
            requestAnimationFrame(function () { requestAnimationFrame(function () {
                setTimeout(function () {
                    var r = document.getElementById('panel').getBoundingClientRect();
                    resolve({x: r.left, y: r.top, width: r.width, height: r.height,
                             windowWidth: window.innerWidth, windowHeight: window.innerHeight});
                }, 300);
            }); });
        }))", QDeadlineTimer(10000)).toObject();
    QFile screenFile(QDir(screenDir_).filePath("Xvfb_screen0"));
    ASSERT_TRUE(screenFile.open(QIODevice::ReadOnly));
    const QImage screen = readXwd(screenFile.readAll());
    ASSERT_FALSE(screen.isNull()) << "the screen file is no 32-bit X window dump";

    // The window is what differs from the empty screen around it.
    const QRgb empty = screen.pixel(screen.width() - 1, screen.height() - 1);
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (line[x] != empty) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const QRect window(QPoint(left, top), QPoint(right, bottom));
    ASSERT_EQ(window.size(), QSize(panel.value("windowWidth").toInt(), panel.value("windowHeight").toInt()))
        << "window found at " << window.x() << "," << window.y();
    const QImage shot = screen.copy(window);
    const QString picture = RAVELIN_BINARY_DIR "/configurator.png";
    EXPECT_TRUE(shot.save(picture)) << picture.toStdString();

    // The panel's place holds drawn controls and text, not one flat colour.
    const QRect place(panel.value("x").toInt(), panel.value("y").toInt(), panel.value("width").toInt(),
                      panel.value("height").toInt());
    std::map<QRgb, int> colours;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            ++colours[shot.pixel(x, y)];
    int background = 0;
    for (const auto& [colour, count] : colours)
        background = std::max(background, count);
    const int drawn = int(place.width() * place.height()) - background;
    EXPECT_GT(drawn, place.width() * place.height() / 50) << "the panel looks blank; see " << picture.toStdString();
    EXPECT_GT(colours.size(), 50u) << "the panel has " << colours.size() << " colours; see " << picture.toStdString();
}

TEST_F(ConfiguratorTest, QuickSettingsWindowChoosesADpiLevelThatTheMainWindowShows)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 2",
                         "document.getElementById('device-list').textContent", 40000),
              "true");
    act(page, R"(
        document.querySelector('.device-item[data-key="QWT-GMC-V1.1.0"]').click();)");
    ASSERT_EQ(waitInPage(page, "!!document.getElementById('tab-performance')", "document.getElementById('panel').textContent"),
              "true");
    act(page, "document.getElementById('tab-performance').click(); document.getElementById('panel-quick').click();");

    DevToolsClient quick;
    ASSERT_TRUE(connectToPage(quick, "/quick_set.html"));
    ASSERT_EQ(waitInPage(quick, "document.querySelectorAll('.quick-levels button').length === 4 && "
                                "document.querySelector('.quick-device h2').textContent",
                         "document.body.textContent", 40000),
              "T456");
    act(quick, "document.querySelectorAll('.quick-levels button')[1].click();");
    EXPECT_EQ(waitInPage(quick, "document.querySelector('.quick-device .change-state').dataset.state === 'done'",
                         "document.querySelector('.quick-device').textContent"),
              "true");
    EXPECT_EQ(writes(171), QStringList{"01"});
    EXPECT_EQ(writes(173), QStringList{"0128002800000000"});

    // The main window follows: level 2 is now the active one there too.
    EXPECT_EQ(waitInPage(page, "document.getElementById('dpi-1-active').checked",
                         "document.querySelector('.dpi-levels').textContent"),
              "true");

    // On an X screen without a window manager the window's own close button
    // closes it.
    act(quick, "document.getElementById('window-close').click();");
    EXPECT_TRUE(pageGone("/quick_set.html")) << "the quick settings window did not close";
}

TEST_F(ConfiguratorTest, EachKindIsOfferedItsOwnFunctionsAndTheLeftClickGoesOnlyOnceTheUserSaysSo)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString functions = "Array.from(document.querySelectorAll('#assign-function option')).map(o => o.value)";
    const QString offered = "['单击左键()', 'DPI循环', '精准定位', 'LiftUp', '播放/暂停'].filter(t => " + functions
                            + ".includes(t)).join()";

    // A keyboard key is offered no function of a mouse's sensor.
    const QString editor = "!!document.getElementById('assign-function')";
    ASSERT_TRUE(chooseDevice(page, "QWT-GKC-V1.1.1", "TM452P", editor));
    EXPECT_EQ(page.evaluate(offered, QDeadlineTimer(5000)).toString(), "单击左键(),播放/暂停");

    // A mouse button is offered them.
    ASSERT_TRUE(chooseDevice(page, "QWT-GMC-V1.1.0", "T456", editor));
    EXPECT_EQ(page.evaluate(offered, QDeadlineTimer(5000)).toString(), "单击左键(),DPI循环,精准定位,LiftUp,播放/暂停");

    // Switching button 1, the left click, off asks first; Cancel leaves it.
    const QString asking = "(document.getElementById('assign-confirm').hidden ? 'not asking' : "
                           "document.getElementById('assign-confirm').textContent) + ' | ' + "
                           "document.getElementById('assign-state').textContent";
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button0').click();
        document.getElementById('assign-kind-off').click();
        document.getElementById('assign-apply').click();)");
    EXPECT_EQ(page.evaluate(asking, QDeadlineTimer(5000)).toString(),
              "Button 1 is the mouse's left click: without it the mouse cannot click until a button gets the left "
              "click back.Switch it offCancel | ");
    act(page, "document.getElementById('assign-confirm-no').click();");
    EXPECT_EQ(page.evaluate(asking, QDeadlineTimer(5000)).toString(), "not asking | ");
    // Giving it the left click again asks nothing.
    act(page, R"(
        document.getElementById('assign-kind-function').click();
        document.getElementById('assign-function').value = '单击左键()';
        document.getElementById('assign-apply').click();)");
    EXPECT_EQ(page.evaluate("document.getElementById('assign-confirm').hidden", QDeadlineTimer(5000)).toBool(), true);
    expectConfirmed(page, "assign-state");
    EXPECT_EQ(writes(11), QStringList{"010000000000000000000001010000"});

    // Said so, it is switched off.
    act(page, R"(
        document.getElementById('assign-kind-off').click();
        document.getElementById('assign-apply').click();
        document.getElementById('assign-confirm-yes').click();)");
    expectConfirmed(page, "assign-state");
    EXPECT_EQ(writes(11), (QStringList{"010000000000000000000001010000", "000000000000000000000000000000"}));
    EXPECT_EQ(page.evaluate("document.querySelector('#pick-Button0 .pick-assignment').textContent + ' | ' + "
                            "document.getElementById('assign-confirm').hidden",
                            QDeadlineTimer(5000)).toString(),
              "Off | true");

    // Without the left click already, another function asks nothing more.
    act(page, R"(
        document.getElementById('assign-kind-function').click();
        document.getElementById('assign-function').value = '单击后退键()';
        document.getElementById('assign-apply').click();)");
    EXPECT_EQ(page.evaluate("document.getElementById('assign-confirm').hidden", QDeadlineTimer(5000)).toBool(), true);
    expectConfirmed(page, "assign-state");
    EXPECT_EQ(writes(11).value(2), "010000000000000000000001080000");
}

}  // namespace

// The RGB keyboard and the wireless mouse in the real program, on the
// simulated HID backend: the device list names both, the page shows their
// settings, and a lighting change and a key assignment on each, colours of
// single keys, and one lighting request for both, reach the devices as the
// feature reports the keyboard and mouse libraries write, read from the
// backend's journal.
#include "program_fixture.h"

#include <QJsonObject>

#include <functional>

namespace {

const QByteArray kScenario = R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})";

struct Report {
    QString path;
    QString data;  // lower-case hex
};

class HidDevicesTest : public ProgramTest {
protected:
    HidDevicesTest() : ProgramTest(kScenario) {}

    // The feature reports written to the device of that vendor, in order.
    std::vector<Report> written(const QString& vendor) const
    {
        std::vector<Report> out;
        for (const QString& line : hidJournal().split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o.value("call") == "setFeature" && o.value("path").toString().contains(vendor))
                out.push_back({o.value("path").toString(), o.value("data").toString()});
        }
        return out;
    }

    // Waits until the device gets a report that begins with head and holds
    // bytes (hex) at offset; that report, or "" (and a failure) when none came.
    QString waitForReport(const QString& vendor, const QString& head, int offset, const QString& bytes)
    {
        const QDeadlineTimer deadline(20000);
        do {
            for (const Report& r : written(vendor))
                if (r.data.startsWith(head) && r.data.mid(2 * offset, bytes.size()) == bytes)
                    return r.data;
            first_.waitForFinished(100);
        } while (!deadline.hasExpired() && first_.state() == QProcess::Running);
        ADD_FAILURE() << "no report " << head.toStdString() << " with " << bytes.toStdString() << " at " << offset
                      << " reached " << vendor.toStdString() << "; its reports:\n"
                      << [&] {
                             std::string all;
                             for (const Report& r : written(vendor))
                                 all += r.data.left(48).toStdString() + "\n";
                             return all;
                         }();
        return QString();
    }

    // Builds a request with the page's own document module from a template
    // and sends it with "NoticeModify". change is a script on doc (and
    // table, the key table named) that gives the request text.
    QString sendFromTemplate(DevToolsClient& page, const QString& model, const QString& deviceKey,
                             const QString& keyTable, const QString& functionCode, const QString& change)
    {
        return page.evaluate(QString(R"((async function () {
                const {ConfigDocument} = await import(new URL('js/document.js', location.href).href);
                const {KeyTable} = await import(new URL('js/keytable.js', location.href).href);
                const file = (name) => new Promise(function (resolve) {
                    ClientRequest({request: JSON.stringify({FuncName: 'GetLocalConf', Name: name}),
                                   onSuccess: resolve, onFailure: function () { resolve(''); }});
                });
                const doc = ConfigDocument.parse(await file(%1));
                doc.setDeviceKey(%2);
                const table = KeyTable.parse(await file(%3), %4);
                const text = (function () { %5 })();
                ClientRequest({request: JSON.stringify({FuncName: 'NoticeModify', XmlConfigStr: text}),
                               onSuccess: function () {}, onFailure: function () {}});
                return 'sent';
            })())")
                                 .arg(jsText(model), jsText(deviceKey), jsText(keyTable), jsText(functionCode), change),
                             QDeadlineTimer(20000))
            .toString();
    }

    void act(DevToolsClient& page, const QString& steps)
    {
        page.evaluate("(function () {" + steps + "})()", QDeadlineTimer(10000));
    }
};

TEST_F(HidDevicesTest, BothDevicesAreListedConfiguredAndLitTogether)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));

    // The scan met both devices' vendor interfaces and their libraries
    // opened them.
    const QString list = pageCommand(page, "GetDevicesList");
    const QJsonArray records = QJsonDocument::fromJson(list.toUtf8()).array();
    ASSERT_EQ(records.size(), 2) << list.toStdString();
    EXPECT_EQ(records[0].toObject().value("Version"), "05AC024F");
    EXPECT_TRUE(records[0].toObject().value("DevicePath").toString().contains("vid_05ac&pid_024f&mi_01"));
    EXPECT_EQ(records[1].toObject().value("Version"), "258A002E");
    EXPECT_TRUE(records[1].toObject().value("DevicePath").toString().contains("vid_258a&pid_002e&mi_01"));

    // The page shows the keyboard first, with the sections its engine takes.
    ASSERT_EQ(waitInPage(page, "document.getElementById('device-name').textContent === 'XJTX3641' && "
                               "Array.from(document.querySelectorAll('[role=tab]')).map(t => t.textContent).join()",
                         "document.getElementById('panel').textContent", 40000),
              "Lighting,Key colours,Buttons,Macros");
    EXPECT_EQ(page.evaluate("!document.getElementById('device-reset') && !!document.getElementById('device-no-answers')",
                            QDeadlineTimer(5000))
                  .toBool(),
              true)
        << "a device that never answers offers no read-back or reset";

    // Keyboard lighting, through the page's control: effect 4 shows in the
    // keyboard's own colour (profile byte 13 the mode, its on byte and speed
    // byte; colour table entry 4 EA 7B FF).
    act(page, "var s = document.getElementById('light-LightMode'); s.value = '4';"
              "s.dispatchEvent(new Event('change', {bubbles: true}));");
    EXPECT_EQ(waitInPage(page, "document.getElementById('light-LightMode-state').dataset.state === 'sent'",
                         "document.getElementById('light-LightMode-state').textContent"),
              "true");
    const QString profile = waitForReport("vid_05ac", "0603b60000000000", 8 + 13, "04");
    EXPECT_EQ(profile.mid(2 * (8 + 36), 4), "0755");
    waitForReport("vid_05ac", "0608b80040000000", 8 + 84, "ea7bff");

    // Colours of single keys, through the page's section: F2 (lighting
    // position 3) in 11 22 33 lands in the colour matrix's first half as
    // green 11, blue 22, red 33 at that position of each plane.
    act(page, "document.getElementById('tab-key-colours').click();"
              "document.getElementById('colour-key-3').click();"
              "document.getElementById('key-colour').value = '#112233';"
              "document.getElementById('key-colour-apply').click();");
    const QString matrix = waitForReport("vid_05ac", "0609bc0040000000", 8 + 3, "22");
    EXPECT_EQ(matrix.mid(2 * (8 + 126 + 3), 2), "11");
    EXPECT_EQ(matrix.mid(2 * (8 + 252 + 3), 2), "33");

    // Keyboard key assignment: Ctrl+C on key 3 (F3) is key C with the left
    // Ctrl bit.
    ASSERT_EQ(sendFromTemplate(page, "XJTX3641", "05AC024F", "D4.0", "vkCode",
                               "return doc.assign('Button3', {kind: 'keys', modifiers: ['LCTRL'], key: 'C'}, table);"),
              "sent");
    waitForReport("vid_05ac", "0604d40040000000", 8 + 12, "00000106");

    // Mouse lighting: colour FF8000 in effect 2 is LED colour FF 00 80.
    ASSERT_EQ(sendFromTemplate(page, "BX636PN", "258A002E", "D3.0", "Code",
                               "return doc.setLight('light', 'LightRGB', '#ff8000');"),
              "sent");
    const QString block = waitForReport("vid_258a", "0811009200000000", 8 + 0x41, "ff0080");
    EXPECT_EQ(block.mid(2 * (8 + 45), 6), "00ff80") << "the level colours";

    // Mouse key assignment: Play/Pause on button 1 goes as its mask 0x822.
    ASSERT_EQ(sendFromTemplate(page, "BX636PN", "258A002E", "D3.0", "Code",
                               "return doc.assign('Button1', {kind: 'function', task: '播放/暂停'}, table);"),
              "sent");
    waitForReport("vid_258a", "0812005000000000", 8 + 4, "22080000");

    // The mouse's panel: lighting, DPI levels, buttons.
    act(page, "document.querySelector('.device-item[data-key=\"258A002E\"]').click();");
    EXPECT_EQ(waitInPage(page, "document.getElementById('device-name').textContent === 'BX636PN' && "
                               "Array.from(document.querySelectorAll('[role=tab]')).map(t => t.textContent).join()",
                         "document.getElementById('panel').textContent"),
              "Lighting,DPI and report rate,Buttons");

    // One colour on both from the lighting panel: 12 AB 34 reaches the mouse's
    // LEDs as 12 AB 34 and its levels as AB 12 34, the keyboard as mode 1,
    // off, colour 0x12AB34.
    act(page, "document.getElementById('panel-sync').click();");
    ASSERT_EQ(waitInPage(page, "!!document.getElementById('sync-apply')", "document.getElementById('panel').textContent"),
              "true");
    // Both named as the device list names them.
    EXPECT_EQ(waitInPage(page, "Array.from(document.querySelectorAll('#sync-panel legend')).map(l => l.textContent).join()",
                         "''"),
              "BX636PN,XJTX3641");
    act(page, "for (const v of ['258A002E', '05AC024F']) {"
              "  const c = document.getElementById('sync-' + v + '-colour'); c.value = '#12ab34';"
              "  c.dispatchEvent(new Event('change', {bubbles: true})); }"
              "document.getElementById('sync-apply').click();");
    EXPECT_EQ(waitInPage(page, "document.getElementById('sync-state').dataset.state === 'sent'",
                         "document.getElementById('sync-state').textContent"),
              "true");
    EXPECT_EQ(waitInPage(page, "document.querySelector('#activity-list li span').textContent", "''"),
              "BX636PN + XJTX3641 · Lighting across devices");
    const QString synced = waitForReport("vid_258a", "0811009200000000", 8 + 0x41, "12ab34");
    EXPECT_EQ(synced.mid(2 * (8 + 45), 6), "ab1234");
    const QString lit = waitForReport("vid_05ac", "0603b60000000000", 8 + 13, "01");
    EXPECT_EQ(lit.mid(2 * (8 + 30), 4), "0055");
    waitForReport("vid_05ac", "0608b80040000000", 8 + 21, "34ab12");
}

// Two buttons of the wireless mouse given keys one after the other through
// the page's Buttons section: the second write keeps the first button's key
// and the factory functions of the rest, as the page goes on showing them.
TEST_F(HidDevicesTest, TheMouseKeepsEachButtonThePageGaveIt)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(chooseDevice(page, "258A002E", "BX636PN", "!!document.getElementById('tab-buttons')"));
    // Button 4 is the template's Button3, Button 5 its Button4.
    act(page, R"(
        document.getElementById('tab-buttons').click();
        document.getElementById('pick-Button3').click();
        document.getElementById('assign-kind-keys').click();
        document.getElementById('assign-key').value = 'A';
        document.getElementById('assign-apply').click();)");
    waitForReport("vid_258a", "0812005000000000", 8 + 12, "21040000");
    act(page, R"(
        document.getElementById('pick-Button4').click();
        document.getElementById('assign-kind-keys').click();
        document.getElementById('assign-mod-LCTRL').checked = true;
        document.getElementById('assign-key').value = 'V';
        document.getElementById('assign-apply').click();)");
    const QString matrix = waitForReport("vid_258a", "0812005000000000", 8 + 16, "21011900");
    EXPECT_EQ(matrix.mid(2 * (8 + 12), 8), "21040000") << "Button 4 lost its key";
    EXPECT_EQ(matrix.mid(2 * 8, 8), "11010000") << "the left button lost its click";
    EXPECT_EQ(page.evaluate("['Button3', 'Button4'].map(b => document.querySelector('#pick-' + b + "
                            "' .pick-assignment').textContent).join(', ')",
                            QDeadlineTimer(5000))
                  .toString(),
              "A, Ctrl + V");
}

}  // namespace

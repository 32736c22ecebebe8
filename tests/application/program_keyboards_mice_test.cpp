// The real program on the demo scenario, driven from its page: a VDR
// keyboard's per-key colours, a PZO mouse's button, the 0C45:8075 keyboard's
// key matrix and its macro memory reach the simulated device library, whose
// journal holds the bytes and whole images it took; the page receives the
// answers that these devices send. Without the keyboard and mouse libraries
// the list still names each demo device once.
#include "program_fixture.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

namespace {

// Loaded before any script of the page: records every "OnNotifySaveXml" the
// page receives, and still hands it to the page's own function.
const char* const kAnswerRecorder = R"((function () {
    if (window !== window.top)
        return;
    var seen = window.__savedXml = [];
    var pageFunction = null;
    function install(bridgeRegister) {
        bridgeRegister('OnNotifySaveXml', function (args) {
            seen.push(String(args[0]));
            if (pageFunction)
                pageFunction(args);
        });
        Object.defineProperty(window, 'setMessageCallback', {configurable: true, writable: true,
            value: function (name, fn) {
                if (name !== 'OnNotifySaveXml')
                    return bridgeRegister(name, fn);
                if (!pageFunction && typeof fn === 'function')
                    pageFunction = fn;
            }});
    }
    if (typeof window.setMessageCallback === 'function') {
        install(window.setMessageCallback);
        return;
    }
    Object.defineProperty(window, 'setMessageCallback', {configurable: true,
        get: function () { return undefined; }, set: install});
})();)";

const char* const kVdrLighting =
    R"(<configuration Ver="K2.0" name="t"><key name="UsbId" index="1" length="4" value="VDR-ZKC-V1.1.0"/>)"
    R"(<light value="0" index="160" length="1"><mode index="100" name="LightUp" length="440" action="set">)"
    R"(<key name="A" rgb="FF0000"/><key name="B" rgb="00FF80"/></mode></light></configuration>)";

const char* const kPzoButton =
    R"(<configuration Ver="M1.0" name="t"><key name="UsbId" index="1" length="4" value="PZO-ZMC-V1.2.0"/>)"
    R"(<key name="CurProfile" index="5" length="1" value="2"/>)"
    R"(<key name="Button0" index="11" length="15" playtype="0" playcount="1" action="set">)"
    R"x(<function type="MOUSE" task="单击左键()"/></key></configuration>)x";

const char* const kHfdKeys =
    R"(<configuration Ver="K2.0" name="t"><key name="UsbId" index="1" length="4" value="0c458075"/>)"
    R"(<key name="CurProfile" index="5" length="1" value="1"/>)"
    R"(<key name="Button0" index="11" length="15" rc="0" action="set"><function type="KEYBOARD" task="ESC"/></key>)"
    R"(<key name="Button1" index="12" length="15" rc="1"><function type="HOTKEY" task="Ctrl+Shift+A"/></key>)"
    R"(</configuration>)";

const char* const kMacros = R"x([{"content":"键盘按下(A)键盘弹起(A)"}])x";

// What the 0C45:8075 keyboard answers: the request without its actions.
QString withoutActions(QString text)
{
    for (const char* action : {"set", "reset", "delete"})
        text.remove(QString("action=\"%1\"").arg(action));
    return text;
}

class ProgramKeyboardsMiceTest : public ProgramTest {
protected:
    ProgramKeyboardsMiceTest() : ProgramTest(demoScenario()) {}

    // The data of the last write of one property, or "none".
    QString written(const QString& entry, const QString& device, int index) const
    {
        QString data = "none";
        for (const QJsonObject& call : journalCalls(entry, device))
            if (call.value("index").toInt() == index)
                data = call.value("data").toString();
        return data;
    }

    // The image of the last transfer to the keyboard that an end record
    // closed after this start record, or "none".
    QString image(int startIndex, int startByte) const
    {
        QString bytes = "none";
        for (const QJsonObject& call : journalCalls("dcWriteStartTr", kHfd))
            if (call.value("startIndex").toInt(-1) == startIndex && call.value("startByte").toInt(-1) == startByte)
                bytes = call.value("image").toString();
        return bytes;
    }

    // The demo devices of the families, by their paths.
    static constexpr const char* kVdr = "vid_1956&pid_3016";
    static constexpr const char* kPzo = "vid_276d&pid_2239";
    static constexpr const char* kHfd = "vid_0c45&pid_8075";
};

TEST_F(ProgramKeyboardsMiceTest, PageConfiguresEachFamilyThroughTheDeviceLibrary)
{
    ASSERT_FALSE(scenario_.isEmpty()) << "the demo scenario is not there";
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    page.command("Page.enable", QJsonObject(), QDeadlineTimer(10000));
    page.command("Page.addScriptToEvaluateOnNewDocument", QJsonObject{{"source", kAnswerRecorder}},
                 QDeadlineTimer(10000));
    page.command("Page.reload", QJsonObject(), QDeadlineTimer(10000));
    const QString ready = page.evaluateOnceReady(R"(new Promise(function (resolve) {
            (function ready() {
                if (window.__savedXml && typeof ClientRequest === 'function' && document.readyState === 'complete')
                    resolve('ready');
                else
                    setTimeout(ready, 50);
            })();
        }))", QDeadlineTimer(30000), [this] { first_.waitForFinished(50); }).toString();
    ASSERT_EQ(ready, "ready");

    // The device list, then one request of each family; the macro download
    // blocks the main thread, so the answer to the request after it comes
    // once the macro memory is written.
    const QString outcome = page.evaluate(QString(R"(new Promise(function (resolve) {
            function send(request, onSuccess) {
                ClientRequest({request: JSON.stringify(request), onSuccess: onSuccess,
                               onFailure: function (code, text) { resolve('failure ' + code + ' ' + text); }});
            }
            var answers = %4;
            send({FuncName: 'GetDevicesList'}, function (list) {
                send({FuncName: 'NoticeModify', XmlConfigStr: %1});
                send({FuncName: 'NoticeModify', XmlConfigStr: %2});
                send({FuncName: 'NoticeModify', XmlConfigStr: %3});
                var deadline = Date.now() + 20000;
                (function answered() {
                    if (answers.every(function (a) { return window.__savedXml.indexOf(a) >= 0; })) {
                        send({FuncName: 'NoticeMacoModify', Ver: '0C458075', MacroArr: %5});
                        send({FuncName: 'IsFirstStart'}, function () {
                            resolve(JSON.stringify({list: JSON.parse(list).map(function (d) { return d.Version; }),
                                                    answers: window.__savedXml}));
                        });
                    } else if (Date.now() > deadline) {
                        resolve('no answer; the page got: ' + JSON.stringify(window.__savedXml));
                    } else {
                        setTimeout(answered, 50);
                    }
                })();
            });
        }))")
                                              .arg(jsText(kPzoButton), jsText(kVdrLighting), jsText(kHfdKeys),
                                                   QString::fromUtf8(QJsonDocument(QJsonArray{kVdrLighting, withoutActions(kHfdKeys)})
                                                                         .toJson(QJsonDocument::Compact)),
                                                   jsText(kMacros)),
                                          QDeadlineTimer(60000))
                                .toString();
    const QJsonObject result = QJsonDocument::fromJson(outcome.toUtf8()).object();
    ASSERT_FALSE(result.isEmpty()) << outcome.toStdString();
    EXPECT_EQ(result.value("list").toArray(),
              (QJsonArray{"05AC024F", "0c458075", "258A002E", "PZO-ZMC-V1.2.0", "QWT-GKC-V1.1.1", "QWT-GMC-V1.1.0",
                          "VDR-ZKC-V1.1.0", "WFA-DKC-V1.1.0"}));
    // The keyboards answer once each, the mouse not at all (the page may
    // have asked its own devices for answers of theirs meanwhile).
    const QVariantList answers = result.value("answers").toArray().toVariantList();
    EXPECT_EQ(answers.count(QString(kVdrLighting)), 1) << outcome.toStdString();
    EXPECT_EQ(answers.count(withoutActions(kHfdKeys)), 1) << outcome.toStdString();
    EXPECT_FALSE(answers.contains(QString(kPzoButton))) << outcome.toStdString();

    // VDR: the mode number, then the colour table at the mode's property.
    EXPECT_EQ(written("dcWritePropertyForVDR", kVdr, 160), "64");
    EXPECT_EQ(written("dcWritePropertyForVDR", kVdr, 100), "04ff00000500ff80" + QString(2 * 432, '0'));
    // PZO: the left click on button 11 of profile 2, property 17.
    EXPECT_EQ(written("dcWriteProperty", kPzo, 17), "010000000000000000000001010000");
    // 0C45:8075: Esc on key 0, Ctrl+Shift+A on key 1, the marker at the end.
    QString matrix(2 * 640, '0');
    matrix.replace(0, 16, "0200290002030400").replace(2 * 638, 4, "aa55");
    EXPECT_EQ(image(17, 1), matrix);
    // Its macro memory: one macro of A down and up, 512 bytes.
    const QString macros = "90010000" + QString(2 * 396, '0') + "0200000000000000" + "000004b000000430" +
                           QString(2 * 32, '0') + QString(2 * 62, '0') + "aa55";
    EXPECT_EQ(image(21, 0), macros);
    EXPECT_EQ(journalCalls("dcWriteHFDData", kHfd).size(), 10 + 8) << "the key matrix's blocks and the macro table's";
}

// The VDR keyboard's lighting shows the mode it was switched to last, also
// when key colours switched it to their colour table.
TEST_F(ProgramKeyboardsMiceTest, AVdrKeyboardsLightingShowsTheModeItWasSwitchedToLast)
{
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    ASSERT_TRUE(chooseDevice(page, "VDR-ZKC-V1.1.0", "V647s", "!!document.getElementById('light-mode-2')"));
    const QString shown = "[0, 1, 2].filter(i => document.getElementById('light-mode-' + i).checked).join() + ' ' + "
                          "document.getElementById('light-mode-shown').textContent";

    act(page, "document.getElementById('light-mode-2').click();");
    EXPECT_EQ(stateOnce(page, "light-mode-state", "sent"), "Sent (the device does not answer)");
    EXPECT_EQ(page.evaluate(shown, QDeadlineTimer(5000)).toString(), "2 The keyboard shows: colour cycle.");

    act(page, R"(
        document.getElementById('tab-key-colours').click();
        document.getElementById('colour-key-0').click();
        document.getElementById('key-colour').value = '#00ff80';
        document.getElementById('key-colour-apply').click();
        document.getElementById('tab-light-modes').click();)");
    expectConfirmed(page, "key-colours-state");
    EXPECT_EQ(page.evaluate(shown, QDeadlineTimer(5000)).toString(),
              "1 The keyboard shows: colours of single keys, as sent under Key colours.");
    // The engine runs one request after the other: the switch was written
    // before the colours were answered.
    QStringList modes;
    for (const QJsonObject& call : journalCalls("dcWritePropertyForVDR", kVdr))
        if (call.value("index").toInt() == 160)
            modes << call.value("data").toString();
    EXPECT_EQ(modes, (QStringList{"02", "64"})) << "the key colours did not switch the keyboard";

    act(page, "document.getElementById('light-mode-2').click();");
    EXPECT_EQ(page.evaluate(shown, QDeadlineTimer(5000)).toString(), "2 The keyboard shows: colour cycle.");
}

// A private application folder holds neither the keyboard's nor the mouse's
// library: neither can open its device, and the scan meets both devices'
// vendor collections without them. The list, and the page's, still names
// each demo device once, and no entry without a device key.
TEST_F(ProgramKeyboardsMiceTest, WithoutTheDeviceLibrariesEachDemoDeviceIsListedOnce)
{
    ASSERT_FALSE(scenario_.isEmpty()) << "the demo scenario is not there";
    ASSERT_TRUE(usePrivateAppFolder());
    ASSERT_FALSE(QFile::exists(appFolder() + "/libSelvik.so"));
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QStringList demoKeys{"05AC024F",       "0c458075",       "258A002E",       "PZO-ZMC-V1.2.0",
                               "QWT-GKC-V1.1.1", "QWT-GMC-V1.1.0", "VDR-ZKC-V1.1.0", "WFA-DKC-V1.1.0"};
    const QString list = pageCommand(page, "GetDevicesList");
    QStringList keys;
    for (const QJsonValue& record : QJsonDocument::fromJson(list.toUtf8()).array())
        keys << record.toObject().value("Version").toString();
    EXPECT_EQ(keys, demoKeys) << list.toStdString();
    EXPECT_EQ(waitInPage(page, "document.querySelectorAll('.device-item').length === 8 && "
                               "Array.from(document.querySelectorAll('.device-item')).map(e => e.dataset.key).join()",
                         "document.getElementById('device-list').innerText"),
              demoKeys.join(','));
    EXPECT_FALSE(page.evaluate("document.getElementById('device-list').textContent", QDeadlineTimer(5000))
                     .toString()
                     .contains("Unknown device"));
}

}  // namespace

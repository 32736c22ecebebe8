// The real program on a scenario, headless: the page's device list, a
// configuration change that reaches the device library's journal and comes
// back to the page, and a second instance that hands over.
#include "devtools_client.h"
#include "program_environment.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","firmware":"QWT-GMC-V1.1.0 12","bluetooth":"5.0",
   "serial":"MS1","battery":76,"status":1},
  {"path":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#k1"},
  {"path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","firmware":"QWT-GKC-V1.1.1 05","serial":"KB1",
   "battery":100,"status":1}
]})";

const char* const kLightingRequest =
    R"(<configuration Ver="K2.0" name="t"><key name="UsbId" value="QWT-GKC-V1.1.1"/>)"
    R"(<light value="0" index="160" length="1"><mode index="0" name="Default" length="1" action="set">)"
    R"(<key name="LightRGB" index="166" length="3" value="12ab34" action="set"/></mode></light></configuration>)";

QString jsText(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile scenario(dir_.filePath("devices.json"));
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write(kScenario);
        scenario.close();
        port_ = freeLocalPort();
        ASSERT_NE(port_, 0);

        env_ = programEnvironment(dir_.path());
        env_.insert("RAVELIN_DEVICES", dir_.filePath("devices.json"));
        env_.insert("RAVELIN_TARNLINK_JOURNAL", dir_.filePath("journal.jsonl"));
        env_.remove("DISPLAY");
        env_.remove("WAYLAND_DISPLAY");
    }

    void TearDown() override
    {
        for (QProcess* p : {&first_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void start(QProcess& process, bool debugging)
    {
        QProcessEnvironment env = env_;
        if (debugging)
            env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QString("127.0.0.1:%1").arg(port_));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(RAVELIN_APP_DIR "/Ravelin", QStringList());
        ASSERT_TRUE(process.waitForStarted(10000)) << "the program did not start";
    }

    // The debugger address of the start page once the program lists it.
    QUrl pageSocket(QDeadlineTimer deadline)
    {
        // Paced by the program itself: a pause ends early only if it ends.
        return DevToolsClient::findPage(
            port_, "/client.html", deadline, [this] { return first_.state() == QProcess::Running; },
            [this] { first_.waitForFinished(200); });
    }

    QString journal() const
    {
        QFile file(dir_.filePath("journal.jsonl"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcessEnvironment env_;
    QProcess first_;
    QProcess second_;
};

TEST_F(ProgramTest, PageListsDevicesChangesLightingAndSecondInstanceHandsOver)
{
    start(first_, true);
    const QUrl socket = pageSocket(QDeadlineTimer(60000));
    ASSERT_TRUE(socket.isValid()) << "no start page; program output:\n" << first_.readAll().toStdString();
    DevToolsClient page;
    ASSERT_TRUE(page.connectTo(socket, QDeadlineTimer(10000))) << socket.toString().toStdString();
    ASSERT_EQ(page.evaluateOnceReady(R"(new Promise(function (resolve) {
            (function ready() {
                if (typeof ClientRequest === 'function' && document.readyState === 'complete') resolve('ready');
                else setTimeout(ready, 50);
            })();
        }))", QDeadlineTimer(30000), [this] { first_.waitForFinished(50); }).toString(), "ready");

    // The device list: the scenario's records under their keys, in key order.
    const QString list = page.evaluate(R"(new Promise(function (resolve) {
            ClientRequest({request: JSON.stringify({FuncName: 'GetDevicesList'}), onSuccess: resolve,
                           onFailure: function (code, text) { resolve('failure ' + code + ' ' + text); }});
        }))", QDeadlineTimer(30000)).toString();
    EXPECT_EQ(list,
              QString(R"([{"DevicePath":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#k1","Version":"0c458075"},)"
                      R"({"Battery":"100","BluetoothVersion":"","ConnectStatus":"1",)"
                      R"("DevicePath":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","LastVersionNum":"05",)"
                      R"("ProfileCount":"4","Sn":"KB1","Version":"QWT-GKC-V1.1.1"},)"
                      R"({"Battery":"76","BluetoothVersion":"5.0","ConnectStatus":"1",)"
                      R"("DevicePath":"\\\\?\\hid#vid_276d&pid_2238&mi_01&col02#m1","LastVersionNum":"12",)"
                      R"("ProfileCount":"4","Sn":"MS1","Version":"QWT-GMC-V1.1.0"}])"));

    // A lighting change for a property device: written through the device
    // library, then echoed to the page's "OnNotifySaveXml" function, which
    // the front-end shows first in its answer list.
    const QString echoed = page.evaluate(QString(R"(new Promise(function (resolve) {
            var xml = %1;
            var list = document.getElementById('answerList');
            function check() {
                if (list.firstChild && list.firstChild.textContent === xml) { resolve(xml); return true; }
                return false;
            }
            new MutationObserver(check).observe(list, {childList: true});
            setTimeout(function () { resolve('no answer: ' + list.textContent); }, 20000);
            ClientRequest({request: JSON.stringify({FuncName: 'NoticeModify', XmlConfigStr: xml})});
        }))").arg(jsText(kLightingRequest)), QDeadlineTimer(30000)).toString();
    EXPECT_EQ(echoed, QString(kLightingRequest));
    EXPECT_TRUE(journal().contains(
        R"({"entry":"dcWriteProperty","path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2","index":166,"length":3,"data":"12ab34"})"))
        << journal().toStdString();

    // A second instance asks the first to show itself and leaves.
    start(second_, false);
    ASSERT_TRUE(second_.waitForFinished(30000)) << "the second instance did not end";
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0);
    const QString secondOutput = QString::fromUtf8(second_.readAll());
    EXPECT_TRUE(secondOutput.contains("show command response received")) << secondOutput.toStdString();
    EXPECT_EQ(first_.state(), QProcess::Running);
}

}  // namespace

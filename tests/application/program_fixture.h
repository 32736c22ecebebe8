#pragma once
// The real program on a scenario of the test's, headless, with the browser's
// debugging port open: starting it, finding its start page, reading the
// simulated device library's journal. Each end-to-end test file builds on it.
#include "devtools_client.h"
#include "program_environment.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

// The text as a JavaScript string literal.
inline QString jsText(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A property keyboard of the simulated device library, as a scenario lists it,
// and a lighting change for it, which the program writes to the device and
// echoes to the page.
const QByteArray kPropertyKeyboard = R"({"path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2",)"
                                     R"("firmware":"QWT-GKC-V1.1.1 05","serial":"KB1","battery":100,"status":1})";
const char* const kLightingRequest =
    R"(<configuration Ver="K2.0" name="t"><key name="UsbId" value="QWT-GKC-V1.1.1"/>)"
    R"(<light value="0" index="160" length="1"><mode index="0" name="Default" length="1" action="set">)"
    R"(<key name="LightRGB" index="166" length="3" value="12ab34" action="set"/></mode></light></configuration>)";

// Script for the page: sends the lighting change and resolves with the
// device's echo once it reached the page ('no answer: ...' after 20 s):
// through a function the script registers itself, or else through the
// front-end's own, which lists it first among its device answers.
inline QString lightingEchoScript(bool ownCallback)
{
    return QString(R"(new Promise(function (resolve) {
            var xml = %1;
            var list = document.getElementById('answerList');
            setTimeout(function () { resolve('no answer: ' + (list ? list.textContent : '')); }, 20000);
            if (%2) {
                setMessageCallback('OnNotifySaveXml', function (a) { if (a[0] === xml) resolve(xml); });
            } else {
                new MutationObserver(function () {
                    if (list.firstChild && list.firstChild.textContent === xml) resolve(xml);
                }).observe(list, {childList: true});
            }
            ClientRequest({request: JSON.stringify({FuncName: 'NoticeModify', XmlConfigStr: xml})});
        }))")
        .arg(jsText(kLightingRequest), ownCallback ? "true" : "false");
}

class ProgramTest : public ::testing::Test {
protected:
    // The scenario the program runs on; set before SetUp() runs.
    explicit ProgramTest(QByteArray scenario) : scenario_(std::move(scenario)) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile scenario(dir_.filePath("devices.json"));
        ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
        scenario.write(scenario_);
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

    // Starts the first instance with the debugging port and connects page to
    // its start page once the page API is there; false (with the program's
    // output as the failure message) when that does not happen.
    ::testing::AssertionResult startAndConnect(DevToolsClient& page)
    {
        start(first_, true);
        const QUrl socket = pageSocket(QDeadlineTimer(60000));
        if (!socket.isValid())
            return ::testing::AssertionFailure() << "no start page; program output:\n"
                                                 << first_.readAll().toStdString();
        if (!page.connectTo(socket, QDeadlineTimer(10000)))
            return ::testing::AssertionFailure() << "cannot connect to " << socket.toString().toStdString();
        const QString ready = page.evaluateOnceReady(R"(new Promise(function (resolve) {
                (function ready() {
                    if (typeof ClientRequest === 'function' && document.readyState === 'complete') resolve('ready');
                    else setTimeout(ready, 50);
                })();
            }))", QDeadlineTimer(30000), [this] { first_.waitForFinished(50); }).toString();
        if (ready != "ready")
            return ::testing::AssertionFailure() << "the page API did not appear: " << ready.toStdString();
        return ::testing::AssertionSuccess();
    }

    QString journal() const
    {
        QFile file(dir_.filePath("journal.jsonl"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QByteArray scenario_;
    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcessEnvironment env_;
    QProcess first_;
    QProcess second_;
};

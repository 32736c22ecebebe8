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

    // Connects page to the program's page whose URL ends with urlEnd once the
    // program lists it and the page API is there; false (with the program's
    // output as the failure message) when that does not happen.
    ::testing::AssertionResult connectToPage(DevToolsClient& page, const QString& urlEnd)
    {
        // Paced by the program itself: a pause ends early only if it ends.
        const QUrl socket = DevToolsClient::findPage(
            port_, urlEnd, QDeadlineTimer(60000), [this] { return first_.state() == QProcess::Running; },
            [this] { first_.waitForFinished(200); });
        if (!socket.isValid())
            return ::testing::AssertionFailure() << "no page " << urlEnd.toStdString() << "; program output:\n"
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

    // Starts the first instance with the debugging port and connects page to
    // its start page.
    ::testing::AssertionResult startAndConnect(DevToolsClient& page)
    {
        start(first_, true);
        return connectToPage(page, "/client.html");
    }

    // Polls a script condition in the page until it gives a true value
    // (returned as text) or ms pass ("timed out: " and the diagnostic
    // expression's value).
    static QString waitInPage(DevToolsClient& page, const QString& condition, const QString& diagnostic, int ms = 20000)
    {
        return page.evaluate(QString(R"(new Promise(function (resolve) {
                var start = Date.now();
                (function poll() {
                    var value = null;
                    try { value = (%1); } catch (e) { value = null; }
                    if (value) { resolve(String(value)); return; }
                    if (Date.now() - start > %3) {
                        var why = '';
                        try { why = String(%2); } catch (e) { why = String(e); }
                        resolve('timed out: ' + why);
                        return;
                    }
                    setTimeout(poll, 50);
                })();
            }))").arg(condition, diagnostic).arg(ms), QDeadlineTimer(ms + 10000)).toString();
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

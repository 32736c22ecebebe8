#pragma once
// The real program on a scenario of the test's, headless, with the browser's
// debugging port open: starting it, finding its start page, reading the
// simulated device library's and HID backend's journals. Each end-to-end test
// file builds on it.
#include "devtools_client.h"
#include "program_environment.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <unistd.h>

// The file's bytes; empty when it does not read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo's scenario of every kind of device; empty when it is not there.
inline QByteArray demoScenario() { return fileBytes(QStringLiteral(RAVELIN_SOURCE_DIR "/resources/demo/devices.json")); }

// A property keyboard of the simulated device library, as a scenario lists it,
// and a lighting change for it, which the program writes to the device and
// echoes to the page.
const QByteArray kPropertyKeyboard = R"({"path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#k2",)"
                                     R"("firmware":"QWT-GKC-V1.1.1 05","serial":"KB1","battery":100,"status":1})";
const char* const kLightingRequest =
    R"(<configuration Ver="K2.0" name="t"><key name="UsbId" value="QWT-GKC-V1.1.1"/>)"
    R"(<light value="0" index="160" length="1"><mode index="0" name="Default" length="1" action="set">)"
    R"(<key name="LightRGB" index="166" length="3" value="12ab34" action="set"/></mode></light></configuration>)";

// Script for a page that has registered nothing for "OnNotifySaveXml": it
// does so, sends the lighting change and resolves with the device's echo once
// that reached the page ('no answer' after 20 s).
inline QString lightingEchoScript()
{
    return QString(R"(new Promise(function (resolve) {
            var xml = %1;
            setTimeout(function () { resolve('no answer'); }, 20000);
            setMessageCallback('OnNotifySaveXml', function (a) { if (a[0] === xml) resolve(xml); });
            ClientRequest({request: JSON.stringify({FuncName: 'NoticeModify', XmlConfigStr: xml})});
        }))").arg(jsText(kLightingRequest));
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
        env_.insert("RAVELIN_HID_JOURNAL", dir_.filePath("hid-journal.jsonl"));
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
        process.start(program_.isEmpty() ? appFolder_ + "/Ravelin" : program_, QStringList());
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
        // The port was free when chosen, but a program of a test running
        // beside this one may take it first; its pages would then pass for
        // ours. A program that could not have the port starts again on
        // another one.
        for (int attempt = 0; attempt < 5; ++attempt) {
            start(first_, true);
            const DebuggingPort got = waitForDebuggingPort();
            if (got == DebuggingPort::Listening)
                return connectToPage(page, "/client.html");
            if (got == DebuggingPort::Unknown)
                return ::testing::AssertionFailure() << "the program never said whether its debugging port is open; "
                                                        "output:\n" << first_.readAll().toStdString();
            first_.kill();
            first_.waitForFinished(10000);
            port_ = freeLocalPort();
        }
        return ::testing::AssertionFailure() << "no free debugging port for the program";
    }

    enum class DebuggingPort { Listening, Taken, Unknown };

    // Waits until the first instance's browser says whether it listens on
    // port_ (its output is peeked at, not taken, for the tests that read it).
    DebuggingPort waitForDebuggingPort()
    {
        const QByteArray listening = QString("DevTools listening on ws://127.0.0.1:%1/").arg(port_).toUtf8();
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const QByteArray output = first_.peek(first_.bytesAvailable());
            if (output.contains(listening))
                return DebuggingPort::Listening;
            if (output.contains("Cannot start http server for devtools"))
                return DebuggingPort::Taken;
            if (first_.state() != QProcess::Running)
                return DebuggingPort::Unknown;
            first_.waitForReadyRead(200);
        }
        return DebuggingPort::Unknown;
    }

    // Whether the program's page whose URL ends with urlEnd is gone (its
    // window closed) within 20 s.
    bool pageGone(const QString& urlEnd)
    {
        const QDeadlineTimer deadline(20000);
        while (!DevToolsClient::pageUrls(port_, urlEnd, QDeadlineTimer(5000)).isEmpty() && !deadline.hasExpired())
            first_.waitForFinished(100);
        return DevToolsClient::pageUrls(port_, urlEnd, QDeadlineTimer(5000)).isEmpty();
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

    // Sends a page request whose command gives no answer.
    static void send(DevToolsClient& page, const QString& request)
    {
        page.evaluate(QString("ClientRequest({request: %1}); 'sent'").arg(jsText(request)), QDeadlineTimer(10000));
    }

    // Runs the program from a folder of the test's own, "app": the program,
    // its device library and theme.pak are linked (else copied) there, so
    // that what the program writes into its application folder (update/) and
    // the programs it starts from there are the test's alone.
    ::testing::AssertionResult usePrivateAppFolder()
    {
        const QDir app(dir_.filePath("app"));
        if (!app.mkpath("."))
            return ::testing::AssertionFailure() << "cannot make " << app.path().toStdString();
        for (const char* name : {"Ravelin", "libTarnlink.so", "theme.pak"}) {
            const QString from = QStringLiteral(RAVELIN_APP_DIR "/") + name;
            const QString to = app.filePath(name);
            // A hard link, not a symbolic one: the program takes its folder
            // from the path it was started by.
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0
                && !QFile::copy(from, to))
                return ::testing::AssertionFailure() << "cannot put " << name << " into " << app.path().toStdString();
        }
        appFolder_ = app.path();
        return ::testing::AssertionSuccess();
    }
    QString appFolder() const { return appFolder_; }

    // From now on the page keeps each page event its top frame receives in
    // window.__events as [name, arguments], whatever page functions the
    // front-end registered: the channel's messages are read on their way in.
    static bool spyOnPageEvents(DevToolsClient& page)
    {
        return page.evaluate(R"((function () {
                window.__events = [];
                var wire = qt.webChannelTransport;
                var next = wire.onmessage;
                wire.onmessage = function (message) {
                    try {
                        var m = JSON.parse(message.data);
                        // A signal with (frame, owner frame, registration, name,
                        // arguments): a page event, once through the top frame.
                        if (m.type === 1 && m.object === 'ravelinBridge' && m.args && m.args.length === 5
                                && m.args[0] === 0)
                            window.__events.push([m.args[3], m.args[4]]);
                    } catch (e) {
                    }
                    next(message);
                };
                return 'spying';
            })())", QDeadlineTimer(10000)).toString() == "spying";
    }

    // Waits until the page has received an event of that name whose
    // arguments' JSON text satisfies the JavaScript condition on `a` (a text),
    // then gives the JSON texts of all the events of that name so far; empty
    // when none came before the deadline.
    static QStringList waitForPageEvent(DevToolsClient& page, const QString& name, const QString& condition,
                                        int timeoutMs)
    {
        const QJsonValue value = page.evaluate(QString(R"(new Promise(function (resolve) {
                var until = Date.now() + %3;
                (function look() {
                    var seen = window.__events.filter(function (e) { return e[0] === %1; })
                                              .map(function (e) { return JSON.stringify(e[1]); });
                    if (seen.some(function (a) { return %2; }) || Date.now() > until) resolve(seen);
                    else setTimeout(look, 50);
                })();
            }))").arg(jsText(name), condition).arg(timeoutMs), QDeadlineTimer(timeoutMs + 10000));
        QStringList seen;
        for (const QJsonValue& v : value.toArray())
            seen << v.toString();
        return seen;
    }

    // Runs one page request; its answer as "success <text>" or "failure <code> <text>".
    static QString request(DevToolsClient& page, const QJsonObject& members, int timeoutMs = 30000)
    {
        return page.evaluate(QString(R"(new Promise(function (resolve) {
                ClientRequest({request: %1, onSuccess: function (t) { resolve('success ' + t); },
                               onFailure: function (c, t) { resolve('failure ' + c + ' ' + t); }});
            }))").arg(jsText(QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)))),
                             QDeadlineTimer(timeoutMs)).toString();
    }

    // The answer of a page command without members, "failure <code> <text>"
    // for a failure.
    static QString pageCommand(DevToolsClient& page, const QString& funcName)
    {
        return page.evaluate(QString(R"(new Promise(function (resolve) {
                ClientRequest({request: JSON.stringify({FuncName: %1}), onSuccess: resolve,
                               onFailure: function (code, text) { resolve('failure ' + code + ' ' + text); }});
            }))").arg(jsText(funcName)), QDeadlineTimer(30000)).toString();
    }

    QString journal() const { return readFile("journal.jsonl"); }
    // The simulated HID backend's records, one JSON line each
    // (platform/hid/hid_simulator.h).
    QString hidJournal() const { return readFile("hid-journal.jsonl"); }
    QString readFile(const char* name) const
    {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The journal's calls of one entry for the device whose path holds device.
    QVector<QJsonObject> journalCalls(const QString& entry, const QString& device) const
    {
        QVector<QJsonObject> calls;
        for (const QString& line : journal().split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject call = QJsonDocument::fromJson(line.toUtf8()).object();
            if (call.value("entry").toString() == entry && call.value("path").toString().contains(device))
                calls.push_back(call);
        }
        return calls;
    }

    // The program's file dialogs answer with these lines, in order (an empty
    // one cancels); set before the program starts.
    void answerFileDialogs(const QStringList& lines)
    {
        QFile answers(dir_.filePath("dialog-answers.txt"));
        ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
        answers.write((lines.join('\n') + '\n').toUtf8());
        env_.insert("RAVELIN_FILE_DIALOG_ANSWERS", answers.fileName());
    }

    // The data of the property writes to index of the device at path, in order.
    QStringList propertyWrites(const QString& path, int index) const
    {
        QStringList out;
        for (const QString& line : journal().split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            if (o.value("entry") == "dcWriteProperty" && o.value("index").toInt() == index
                && o.value("path").toString() == path)
                out << o.value("data").toString();
        }
        return out;
    }

    // Runs a script of user steps in the page.
    static void act(DevToolsClient& page, const QString& steps)
    {
        page.evaluate("(function () {" + steps + "})()", QDeadlineTimer(10000));
    }

    // Chooses the device whose list item has key once the list shows it, and
    // waits until the panel names it model and the script condition ready
    // holds.
    static ::testing::AssertionResult chooseDevice(DevToolsClient& page, const QString& key, const QString& model,
                                                   const QString& ready)
    {
        const QString item = QString("document.querySelector('.device-item[data-key=\"%1\"]')").arg(key);
        if (waitInPage(page, "!!" + item, "document.getElementById('device-list').textContent", 40000) != "true")
            return ::testing::AssertionFailure() << "the list shows no " << key.toStdString();
        act(page, item + ".click();");
        const QString shown =
            waitInPage(page, QString("document.getElementById('device-name').textContent === %1 && (%2)")
                                 .arg(jsText(model), ready),
                       "document.getElementById('panel').textContent", 30000);
        if (shown != "true")
            return ::testing::AssertionFailure() << model.toStdString() << "'s panel is not ready (" << ready.toStdString()
                                                 << "): " << shown.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Waits until the state element id is in state and gives its text.
    static QString stateOnce(DevToolsClient& page, const QString& id, const QString& state, int ms = 20000)
    {
        const QString e = QString("document.getElementById('%1')").arg(id);
        return waitInPage(page, QString("%1 && %1.dataset.state === '%2' && %1.textContent").arg(e, state),
                          e + " && " + e + ".dataset.state + ' ' + " + e + ".textContent", ms);
    }

    // Waits until the change state next to a control reads confirmed.
    static void expectConfirmed(DevToolsClient& page, const QString& stateId)
    {
        const QString state = QString("document.getElementById('%1')").arg(stateId);
        EXPECT_EQ(waitInPage(page, state + ".dataset.state === 'done' && " + state + ".textContent",
                             state + ".dataset.state + ' ' + " + state + ".textContent"),
                  "Confirmed")
            << stateId.toStdString();
    }

    QByteArray scenario_;
    QTemporaryDir dir_;
    QString appFolder_ = QStringLiteral(RAVELIN_APP_DIR);
    // The file the program is started by; empty: Ravelin in appFolder_.
    QString program_;
    quint16 port_ = 0;
    QProcessEnvironment env_;
    QProcess first_;
    QProcess second_;
};

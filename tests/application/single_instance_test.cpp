#include "application/single_instance.h"
#include "common/log_ring.h"
#include "qt_print.h"
#include "tests/cefclient/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the event loop until done() holds; fails with what was awaited after
// five seconds.
bool waitFor(const std::function<bool()>& done, const char* what)
{
    if (::waitFor(done, 5000))
        return true;
    ADD_FAILURE() << "timed out waiting for " << what;
    return false;
}

QString pidReply() { return QString("RES:%1;").arg(QCoreApplication::applicationPid()); }

QString logText()
{
    static char buffer[kLogRingSize];
    const int n = logRingRead(buffer, kLogRingSize - 1);
    return QString::fromUtf8(buffer, n);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        name_ = dir_.filePath("instance");
        logRingReset();
    }

    // An instance that found no other one and serves now.
    void startServing(SingleInstance& instance)
    {
        instance.setServerName(name_);
        QObject::connect(&instance, &SingleInstance::serving, [this] { serving_ = true; });
        QObject::connect(&instance, &SingleInstance::commandReceived,
                         [this](const QString& name) { commands_ << name; });
        instance.start();
        ASSERT_TRUE(waitFor([this] { return serving_; }, "the instance to serve"));
    }

    // A later instance handing over to the raw server.
    void startHandingOver(SingleInstance& instance)
    {
        instance.setServerName(name_);
        QObject::connect(&instance, &SingleInstance::quitRequested, [this] { ++quits_; });
        QObject::connect(&instance, &SingleInstance::serving, [this] { serving_ = true; });
        instance.start();
    }

    // A later instance handing over to a raw running one; the running side's
    // connection once the show command has arrived (null on failure).
    QLocalSocket* handOverToRunning(SingleInstance& instance)
    {
        if (!running_.listen(name_)) {
            ADD_FAILURE() << "cannot listen as the running instance";
            return nullptr;
        }
        startHandingOver(instance);
        if (!waitFor([&] { return running_.hasPendingConnections(); }, "the later instance to connect"))
            return nullptr;
        QLocalSocket* peer = running_.nextPendingConnection();
        QByteArray request;
        waitFor([&] { return (request += peer->readAll()) == "CMD:show;"; }, "the show command");
        EXPECT_EQ(request, "CMD:show;");
        return peer;
    }

    // The later instance ended its hand-over once and never served.
    void expectOneQuit(const char* what)
    {
        waitFor([this] { return quits_ > 0; }, what);
        EXPECT_EQ(quits_, 1);
        EXPECT_FALSE(serving_);
    }

    QTemporaryDir dir_;
    QString name_;
    QLocalServer running_;
    bool serving_ = false;
    int quits_ = 0;
    QStringList commands_;
};

// A raw peer writes parts of commands; every complete "CMD:" command runs and
// is answered, an unknown one is logged and gets no answer.
TEST_F(SingleInstanceTest, ServerAnswersEachCompleteCommand)
{
    SingleInstance instance;
    startServing(instance);
    struct Case {
        QList<QByteArray> parts;
        QStringList commands;
        int answers;
    } cases[] = {
        {{"CMD:show;CMD:show;"}, {"show", "show"}, 2},
        {{"CMD:sh", "ow;"}, {"show"}, 1},
        {{"CMD:other;"}, {"other"}, 1},
        {{"HELLO;", "CMD:show;"}, {"show"}, 1},
        {{"cmd:show;", "CMD:show;"}, {"show"}, 1},
    };
    for (const Case& c : cases) {
        commands_.clear();
        QLocalSocket peer;
        peer.connectToServer(name_);
        ASSERT_TRUE(peer.waitForConnected(5000));
        QByteArray received;
        QObject::connect(&peer, &QLocalSocket::readyRead, [&] { received += peer.readAll(); });
        for (const QByteArray& part : c.parts) {
            peer.write(part);
            peer.flush();
            waitFor([&] { return peer.bytesToWrite() == 0; }, "the part to be written");
            // Let the server read this part before the next one is written.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        waitFor([&] { return commands_.size() >= c.commands.size()
                             && received.size() >= c.answers * pidReply().size(); },
                "the answers");
        EXPECT_EQ(commands_, c.commands) << c.parts.join("|").constData();
        EXPECT_EQ(QString::fromUtf8(received), pidReply().repeated(c.answers)) << c.parts.join("|").constData();
    }
    EXPECT_TRUE(logText().contains("Application Error: unknown command HELLO passed in local socket"));
    EXPECT_TRUE(logText().contains("Application Error: unknown command cmd:show passed in local socket"));
}

// The later instance writes "CMD:show;" and quits only once the whole reply
// has arrived.
TEST_F(SingleInstanceTest, LaterInstanceQuitsOnTheWholeReply)
{
    SingleInstance instance;
    QLocalSocket* peer = handOverToRunning(instance);
    ASSERT_TRUE(peer);
    peer->write("RES:12");
    peer->flush();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(quits_, 0) << "half a reply must not end the hand-over";
    peer->write("34;");
    peer->flush();
    expectOneQuit("the later instance to quit");
    EXPECT_TRUE(logText().contains("show command response received, pid = 1234"));
}

TEST_F(SingleInstanceTest, LaterInstanceQuitsWhenTheRunningOneGoesAway)
{
    SingleInstance instance;
    QLocalSocket* peer = handOverToRunning(instance);
    ASSERT_TRUE(peer);
    peer->disconnectFromServer();
    expectOneQuit("the later instance to quit");
}

// A running instance that never answers: the later one gives up instead of
// waiting forever (5 s unless set; shortened here).
TEST_F(SingleInstanceTest, LaterInstanceGivesUpWithoutReply)
{
    EXPECT_EQ(SingleInstance().replyTimeout(), 5000);
    QLocalServer running;
    ASSERT_TRUE(running.listen(name_));
    SingleInstance instance;
    instance.setReplyTimeout(20);
    startHandingOver(instance);
    expectOneQuit("the later instance to give up");
    EXPECT_TRUE(logText().contains("Application Error: no response to show command within 20 ms, quiting.."));
}

// The socket file of a crashed instance (nobody listening) does not keep the
// program from starting: it is removed and the new instance serves.
TEST_F(SingleInstanceTest, StaleSocketFileIsReplaced)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name_);
    ASSERT_LT(path.size(), int(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(name_));

    SingleInstance instance;
    startServing(instance);
    QLocalSocket peer;
    peer.connectToServer(name_);
    ASSERT_TRUE(peer.waitForConnected(5000));
    peer.write("CMD:show;");
    waitFor([&] { return commands_.size() == 1; }, "the command");
    EXPECT_EQ(commands_, QStringList{"show"});
}

// The server's socket is the user's alone.
TEST_F(SingleInstanceTest, ServerSocketIsPrivateToTheUser)
{
    SingleInstance instance;
    startServing(instance);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(name_) & others, 0);
    EXPECT_TRUE(SingleInstance::defaultServerName().endsWith("/{5a283c02-b5de-44b3-977a-7043851a99b8}"));
}

struct Outcome {
    int serving = 0;
    int handedOver = 0;
    int commands = 0;  // show commands the serving side ran
};

// An object of the test's own class, whose queued calls the ThreadSanitizer
// tree sees arrive (a plain QObject's stay inside Qt).
class Context : public QObject {
};

// count instances started at the same moment under the one server name, each
// on a thread of its own as separate processes would run them.
Outcome startAtOnce(const QString& name, int count)
{
    // Counted on the starts' threads, as the signals come.
    std::atomic<int> serving{0}, handedOver{0}, commands{0};
    QSemaphore arrived;
    QSemaphore go;
    struct Start {
        QThread thread;
        Context context;  // runs work on the thread
        SingleInstance* instance = nullptr;
    };
    std::vector<std::unique_ptr<Start>> starts;
    for (int i = 0; i < count; ++i) {
        starts.push_back(std::make_unique<Start>());
        Start* start = starts.back().get();
        start->context.moveToThread(&start->thread);
        start->thread.start();
        QMetaObject::invokeMethod(&start->context, [&, start] {
            start->instance = new SingleInstance;
            start->instance->setServerName(name);
            QObject::connect(start->instance, &SingleInstance::serving, [&] { ++serving; });
            QObject::connect(start->instance, &SingleInstance::quitRequested, [&] { ++handedOver; });
            QObject::connect(start->instance, &SingleInstance::commandReceived, [&] { ++commands; });
            arrived.release();
            go.acquire();
            start->instance->start();
        });
    }
    arrived.acquire(count);
    go.release(count);
    waitFor([&] { return serving + handedOver == count && commands == handedOver; }, "every start to settle");
    for (auto& start : starts) {
        QMetaObject::invokeMethod(&start->context, [start = start.get()] { delete start->instance; },
                                  Qt::BlockingQueuedConnection);
        start->thread.quit();
        start->thread.wait();
    }
    return {serving, handedOver, commands};
}

// Eight starts at once: exactly one serves and the seven others hand their
// show command over to it. A few rounds, as the starts meet by chance.
TEST_F(SingleInstanceTest, SimultaneousStartsHaveOneServer)
{
    constexpr int kStarts = 8;
    for (int round = 0; round < 5; ++round) {
        const Outcome outcome = startAtOnce(dir_.filePath(QString("instance%1").arg(round)), kStarts);
        ASSERT_EQ(outcome.serving, 1) << "round " << round;
        ASSERT_EQ(outcome.handedOver, kStarts - 1) << "round " << round;
        ASSERT_EQ(outcome.commands, kStarts - 1) << "round " << round;
    }
}

}  // namespace

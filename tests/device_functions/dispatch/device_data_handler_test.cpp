#include "device_functions/dispatch/device_data_handler.h"

#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_scan.h"
#include "recording_page_events.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <new>

namespace {

struct ApplierRun {
    QString applier;
    QString request;
};

QString request(const QStringList& usbIds, const QString& root = "configuration")
{
    QString text = "<" + root + " Ver=\"M1.0\">";
    for (const QString& id : usbIds)
        text += "<key name=\"UsbId\" index=\"1\" length=\"4\" value=\"" + id + "\"/>";
    return text + "<key name=\"CurProfile\" index=\"5\" length=\"1\" value=\"0\" action=\"set\"/></" + root + ">";
}

DeviceMap devicesNamed(const QStringList& keys)
{
    DeviceMap map;
    for (const QString& key : keys)
        map.insert(key, QJsonObject{{"DevicePath", "path-of-" + key}, {"Version", "1"}});
    return map;
}

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(4, pool->maxThreadCount()));
        setActiveDeviceMap(&devices);
        handler = new device_data_handler(&thread);
        handler->applierProbe = [this](const char* applier, const QString& text) {
            QMutexLocker lock(&runsMutex);
            runs.push_back({applier, text});
        };
    }
    void TearDown() override
    {
        EXPECT_TRUE(runsFinish()) << "applier runs still going at the end of the test";
        thread.quit();
        EXPECT_TRUE(thread.wait(10000)) << "the handler's thread did not end";
        delete handler;
        setActiveDeviceMap(nullptr);
    }

    static bool runsFinish() { return QThreadPool::globalInstance()->waitForDone(10000); }

    QVector<ApplierRun> takeRuns()
    {
        QMutexLocker lock(&runsMutex);
        QVector<ApplierRun> taken;
        taken.swap(runs);
        return taken;
    }

    // The request runs (or is dropped) to its end; answers the applier that ran, or "" when none did.
    QString dispatched(const QString& text)
    {
        handler->slot_writeDevice(text);
        EXPECT_TRUE(runsFinish()) << "a run did not end: is the apply lock still held?";
        QVector<ApplierRun> done = takeRuns();
        if (done.isEmpty())
            return "";
        EXPECT_EQ(done.size(), 1);
        EXPECT_EQ(done[0].request, text) << "the applier must get the request exactly as sent";
        return done[0].applier;
    }

    QThread thread;
    device_map devices;
    device_data_handler* handler = nullptr;
    QMutex runsMutex;
    QVector<ApplierRun> runs;  // guarded by runsMutex
};

TEST_F(DispatcherTest, PicksTheApplierByUsbId)
{
    struct Case {
        const char* what;
        QStringList attached;
        QString request;
        const char* applier;  // "": dropped
    } cases[] = {
        {"old mouse id rewritten", {"QWT-GMC-V1.1.0"}, request({"QWT-GMC-V1.1.0.6"}), "applyPropertyConfig"},
        {"old id in lower case is not rewritten", {"QWT-GMC-V1.1.0"}, request({"qwt-gmc-v1.1.0.6"}), ""},
        {"old id in lower case needs its own record", {"QWT-GMC-V1.1.0.6"}, request({"qwt-gmc-v1.1.0.6"}),
         "applyPropertyConfig"},
        {"sync with no devices", {}, request({"sync"}), "applySyncLighting"},
        {"keyboard filed in lower case", {"0c458075"}, request({"0C458075"}), "applyHfdKeyboardConfig"},
        {"keyboard named in lower case", {"0c458075"}, request({"0c458075"}), "applyHfdKeyboardConfig"},
        {"rgb keyboard", {"05AC024F"}, request({"05ac024f"}), "applyRgbKeyboardConfig"},
        {"wireless mouse", {"258A002E"}, request({"258a002e"}), "applyWirelessMouseConfig"},
        {"pzo 1.2.0", {"PZO-ZMC-V1.2.0"}, request({"PZO-ZMC-V1.2.0"}), "applyPzoConfig"},
        {"pzo 1.1.0", {"PZO-ZMC-V1.1.0"}, request({"pzo-zmc-v1.1.0"}), "applyPzoConfig"},
        {"other pzo id", {"PZO-ZEC-V1.5.0"}, request({"PZO-ZEC-V1.5.0"}), "applyPropertyConfig"},
        {"vdr keyboard", {"VDR-ZKC-V1.1.0"}, request({"VDR-ZKC-V1.1.0"}), "applyVdrKeyboardConfig"},
        {"device not attached", {"0c458075"}, request({"TJN-ZKC-V1.2.0"}), ""},
        {"first UsbId counts", {"0c458075"}, request({"0c458075", "sync"}), "applyHfdKeyboardConfig"},
        {"later UsbId ignored", {"0c458075"}, request({"missing", "0c458075"}), ""},
        {"empty UsbId", {}, request({""}), ""},
        {"no UsbId", {"0c458075"}, request({}), ""},
        {"UsbId without value", {}, "<configuration><key name=\"UsbId\"/></configuration>", ""},
        {"UsbId not at the top", {}, "<configuration><dpi><key name=\"UsbId\" value=\"sync\"/></dpi></configuration>", ""},
        {"root not configuration", {}, request({"sync"}, "config"), ""},
    };
    for (const Case& c : cases) {
        devices.replace(devicesNamed(c.attached));
        EXPECT_EQ(dispatched(c.request), c.applier) << c.what;
    }
}

TEST_F(DispatcherTest, BadInputIsDroppedAndLeavesTheLockFree)
{
    devices.replace(devicesNamed({"0c458075"}));
    QString deep = "<configuration>";
    for (int i = 0; i < 200000; ++i)
        deep += "<key>";
    deep += "<key name=\"UsbId\" value=\"sync\"/>";
    QString deepClosed = deep;
    for (int i = 0; i < 200000; ++i)
        deepClosed += "</key>";
    deepClosed += "</configuration>";
    struct Case {
        const char* what;
        QString request;
    } cases[] = {
        {"empty", ""},
        {"not XML", "UsbId=sync"},
        {"unclosed", "<configuration><key name=\"UsbId\" value=\"sync\">"},
        {"lone surrogate in the id", request({QString("0c458075") + QChar(0xD800)})},
        {"invalid UTF-8 made text", request({QString::fromUtf8("\xff\xfe" "0c458075")})},
        {"deeply nested, unclosed", deep},
        {"deeply nested", deepClosed},
        {"huge id", request({QString(8 << 20, 'A')})},
        {"huge junk", QString(8 << 20, '<')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatched(c.request), "") << c.what;
    EXPECT_EQ(dispatched(request({"0C458075"})), "applyHfdKeyboardConfig") << "a good request after bad ones";
}

// A query error or an allocation failure inside a run ends that request only;
// the next run still gets the lock.
TEST_F(DispatcherTest, FailingRunReleasesTheLock)
{
    handler->applierProbe = [this](const char* applier, const QString& text) {
        if (text.contains("fail-query")) {
            pugi::xml_document document;
            document.select_node("/configuration/key[@name=");
        }
        if (text.contains("fail-memory"))
            throw std::bad_alloc();
        QMutexLocker lock(&runsMutex);
        runs.push_back({applier, text});
    };
    const QString bad1 = request({"sync"}).replace("CurProfile", "fail-query");
    const QString bad2 = request({"sync"}).replace("CurProfile", "fail-memory");
    EXPECT_EQ(dispatched(bad1), "");
    EXPECT_EQ(dispatched(bad2), "");
    EXPECT_EQ(dispatched(request({"sync"})), "applySyncLighting");
}

// The second request is handed to the pool while the first still runs; it
// must wait for the first to end, and the runs keep the order of arrival.
TEST_F(DispatcherTest, RunsNeverOverlap)
{
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    std::atomic<bool> secondNeverStarted{false};
    const QString first = request({"sync"}).replace("CurProfile", "first");
    const QString second = request({"sync"}).replace("CurProfile", "second");
    handler->applierProbe = [&](const char* applier, const QString& text) {
        int now = ++active;
        mostActive = std::max(mostActive.load(), now);
        if (text == first) {
            QDeadlineTimer deadline(5000);  // ends before the test stops waiting for the runs
            while (QThreadPool::globalInstance()->activeThreadCount() < 2 && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            secondNeverStarted = deadline.hasExpired();
            // Give a run that skipped the lock the chance to show itself.
            for (int i = 0; i < 2000 && active < 2; ++i)
                QThread::yieldCurrentThread();
        }
        {
            QMutexLocker lock(&runsMutex);
            runs.push_back({applier, text});
        }
        --active;
    };
    handler->slot_writeDevice(first);
    handler->slot_writeDevice(second);
    ASSERT_TRUE(runsFinish()) << "the two runs did not end";
    EXPECT_FALSE(secondNeverStarted) << "the pool never started the second request";
    EXPECT_EQ(mostActive.load(), 1) << "two runs of one handler overlapped";
    QVector<ApplierRun> done = takeRuns();
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[0].request, first);
    EXPECT_EQ(done[1].request, second);
}

// Without a probe an applier that is not built leaves its requests unanswered
// and unstarted, and takes no turn that a later run would wait for.
TEST_F(DispatcherTest, AbsentApplierDropsTheRequest)
{
    auto probe = handler->applierProbe;
    handler->applierProbe = nullptr;
    handler->slot_writeDevice(request({"sync"}));
    EXPECT_TRUE(runsFinish());
    handler->applierProbe = probe;
    EXPECT_EQ(dispatched(request({"sync"})), "applySyncLighting") << "the dropped request held up the next run";
}

TEST_F(DispatcherTest, NineTextSlotAnswersThroughTheSignalAndFreesTheLock)
{
    const QMetaObject* meta = handler->metaObject();
    const char* expected[] = {
        "SigcallbackReasult(bool)",
        "slot_writeDevice(QString,QString,QString,QString,QString,QString,QString,QString,QString)",
        "slot_writeDevice(QString)",
    };
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(meta->method(meta->methodOffset() + i).methodSignature(), expected[i]) << "method " << i;

    QVector<bool> results;
    QObject::connect(handler, &device_data_handler::SigcallbackReasult, [&](bool ok) { results.push_back(ok); });
    QString t[9] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    ASSERT_TRUE(QMetaObject::invokeMethod(handler, "slot_writeDevice", Qt::DirectConnection, Q_ARG(QString, t[0]),
                                          Q_ARG(QString, t[1]), Q_ARG(QString, t[2]), Q_ARG(QString, t[3]),
                                          Q_ARG(QString, t[4]), Q_ARG(QString, t[5]), Q_ARG(QString, t[6]),
                                          Q_ARG(QString, t[7]), Q_ARG(QString, t[8])));
    EXPECT_EQ(results, QVector<bool>{false}) << "without its key table the download writes nothing and must not report success";
    EXPECT_EQ(dispatched(request({"sync"})), "applySyncLighting") << "the slot left the apply lock held";
}

// A status report reaches the page as one compact JSON text; only a status
// report moves the auxiliary interface flag.
TEST_F(DispatcherTest, DeviceStatusReportsReachThePage)
{
    struct Case {
        unsigned char type, value;
        bool flagBefore;
        const char* json;
        bool flagAfter;
    } cases[] = {
        {2, 0x1f, true, R"({"CurDpi":"1f","DeviceStatus":-1})", true},
        {3, 1, false, R"({"CurDpi":-1,"DeviceStatus":1})", true},
        {3, 2, true, R"({"CurDpi":-1,"DeviceStatus":2})", false},
        {7, 1, true, R"({"CurDpi":-1,"DeviceStatus":-1})", true},
    };
    for (const Case& c : cases) {
        RecordingPageEvents page;
        setAuxiliaryInterfaceFlag(c.flagBefore);
        const unsigned char report[8] = {0, 0, c.type, c.value};
        handler->sendDeviceStatus(report);
        ASSERT_EQ(page.events().size(), 1);
        EXPECT_EQ(page.events()[0], (RecordedPageEvent{"OnDeviceData", {c.json}})) << int(c.type);
        EXPECT_EQ(auxiliaryInterfaceFlag(), c.flagAfter) << int(c.type) << "," << int(c.value);
    }
    resetAuxiliaryInterfaceFlag();
}

}  // namespace

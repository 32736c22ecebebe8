// The real program downloads an update package from the page into its update
// folder, unpacks it on "ExecuteUpdateClient", starts the updater and ends.
#include "program_fixture.h"
#include "update_package_writer.h"

#include <QThread>

namespace {

// An empty device list is enough here, since the test works only with the page, the update folder
// and the processes.
class ProgramUpdatePackageTest : public ProgramTest {
protected:
    ProgramUpdatePackageTest() : ProgramTest(R"({"devices":[]})") {}
};

TEST_F(ProgramUpdatePackageTest, ADownloadedPackageIsUnpackedAndTheUpdaterStarts)
{
    // Comes before the start because the test plants its own updater in this folder and later
    // reads the unpacked files from it.
    ASSERT_TRUE(usePrivateAppFolder());
    // The updater only notes how it was started.
    QFile updater(appFolder() + "/Updater");
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    // The arguments go to a temporary name that is then renamed, so once "updater-started" exists
    // its text is complete.
    updater.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/updater-started.tmp\"\n"
                  "mv \"$(dirname \"$0\")/updater-started.tmp\" \"$(dirname \"$0\")/updater-started\"\n");
    // Closing flushes the script to disk before the program can run it.
    updater.close();
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Not a first run: the program ends without starting itself again.
    ASSERT_TRUE(QDir(dir_.filePath("cache")).mkpath("rvl"));

    // One entry lies in nested folders and one is 100000 bytes long, so both paths and longer
    // contents are checked.
    const QMap<QString, QByteArray> files = {
        {"Ravelin-2.1/bin/lang/de.qm", "Deutsch"},
        {"Ravelin-2.1/readme.txt", QByteArray(100000, 'r')},
    };
    QVector<update_package_writer::Record> records;
    for (auto it = files.begin(); it != files.end(); ++it)
        records << update_package_writer::record(it.key(), it.value());
    const QByteArray package = update_package_writer::package(update_package_writer::payload(records));

    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    // The spy is in place before the click, so early download states are not missed.
    ASSERT_TRUE(spyOnPageEvents(page));
    // The package travels as base64 inside the script; atob gives one character per byte, which
    // charCodeAt turns back into the binary blob.
    page.evaluate(QString(R"((function () {
            var bytes = Uint8Array.from(atob('%1'), function (c) { return c.charCodeAt(0); });
            var a = document.createElement('a');
            a.href = URL.createObjectURL(new Blob([bytes]));
            a.download = 'Ravelin_Setup_2.1.pkg';
            document.body.appendChild(a);
            a.click();
            a.remove();
            return 'started';
        })())").arg(QString::fromLatin1(package.toBase64())), QDeadlineTimer(10000));

    const QString path = appFolder() + "/update/Ravelin_Setup_2.1.pkg";
    // The awaited state is compared as exact text, with the full path of the stored package as its
    // third element.
    const QString done = QString(R"([100,100,"%1"])").arg(path);
    const QStringList states = waitForPageEvent(page, "RefreshDownState", "a === " + jsText(done), 30000);
    ASSERT_TRUE(states.contains(done)) << "the download did not end: " << qPrintable(states.join(" "));

    // The inner jsText quotes the path within the JSON, the outer one quotes the whole request as
    // a script string. The expression yields 'sent' at once, as the program is about to end.
    page.evaluate(QString("ClientRequest({request: %1}), 'sent'")
                      .arg(jsText(QString(R"({"FuncName":"ExecuteUpdateClient","FilePath":%1})").arg(jsText(path)))),
                  QDeadlineTimer(10000));
    ASSERT_TRUE(first_.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0);
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(appFolder() + "/update/" + it.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(it.key()) << " was not unpacked";
        EXPECT_EQ(file.readAll(), it.value()) << qPrintable(it.key());
    }
    QFile started(appFolder() + "/updater-started");
    // The updater is a process of its own and may finish after the program, so its note gets up to
    // 100 × 100 ms = 10 s to appear.
    for (int i = 0; i < 100 && !started.exists(); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the updater did not start";
    // The newline comes from echo, so the updater got "--Upgrade" and no further text.
    EXPECT_EQ(started.readAll(), "--Upgrade\n");
}

}  // namespace

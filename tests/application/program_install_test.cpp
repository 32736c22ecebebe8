// The program as a user gets it: installed into a folder of the test's own
// (DESTDIR, prefix /usr) and started through its link in bin on the demo
// devices, it lists the RGB keyboard and the wireless mouse, which it drives
// through the libraries of the installed folder, and tells how to quit it by
// the name its process has. Nothing installed reaches back into the build
// tree.
#include "program_fixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSettings>

namespace {

// Every file and link below root, relative to it; a link as "name -> target".
QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const QString name = QDir(root).relativeFilePath(file.filePath());
        files << (file.isSymLink() ? name + " -> " + file.symLinkTarget() : name);
    }
    files.sort();
    return files;
}

class ProgramInstallTest : public ProgramTest {
protected:
    ProgramInstallTest() : ProgramTest(demoScenario()) {}
};

TEST_F(ProgramInstallTest, InstalledProgramStartsThroughItsLinkAndListsTheHidDevices)
{
    ASSERT_FALSE(scenario_.isEmpty());
    const QString root = dir_.filePath("root");
    QProcess install;
    QProcessEnvironment installEnv = QProcessEnvironment::systemEnvironment();
    installEnv.insert("DESTDIR", root);
    install.setProcessEnvironment(installEnv);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(RAVELIN_CMAKE_COMMAND, {"--install", RAVELIN_BINARY_DIR, "--prefix", "/usr"});
    ASSERT_TRUE(install.waitForFinished(120000)) << "the install did not end";
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString app = root + "/usr/lib/ravelin";
    const QStringList expected{
        "usr/bin/ravelin -> " + app + "/Ravelin",
        "usr/lib/ravelin/Halvard -> " + app + "/Ravelin",
        "usr/lib/ravelin/Ravelin",
        "usr/lib/ravelin/libOmbrel.so",
        "usr/lib/ravelin/libQuarnel.so",
        "usr/lib/ravelin/libSelvik.so",
        "usr/lib/ravelin/libTarnlink.so",
        "usr/lib/ravelin/libTessaly.so",
        "usr/lib/ravelin/libhidport.so",
        "usr/lib/ravelin/libhidport_sim.so",
        "usr/lib/ravelin/theme.pak",
        "usr/lib/udev/rules.d/70-ravelin.rules",
        "usr/share/applications/ravelin.desktop",
        "usr/share/icons/hicolor/32x32/apps/ravelin.png",
    };
    EXPECT_EQ(filesBelow(root), expected);

    // The desktop entry names the icon that the hicolor theme holds.
    QSettings entry(root + "/usr/share/applications/ravelin.desktop", QSettings::IniFormat);
    EXPECT_EQ(entry.value("Desktop Entry/Icon").toString(), "ravelin");
    EXPECT_EQ(entry.value("Desktop Entry/Exec").toString(), "ravelin");
    EXPECT_EQ(QImage(root + "/usr/share/icons/hicolor/32x32/apps/ravelin.png").size(), QSize(32, 32));

    // What the program and each library need is found, in the installed
    // folder or the system's, never in the build tree.
    QProcessEnvironment plain = env_;
    plain.remove("LD_LIBRARY_PATH");
    for (const QString& name : QDir(app).entryList({"Ravelin", "*.so"}, QDir::Files)) {
        QProcess ldd;
        ldd.setProcessEnvironment(plain);
        ldd.setProcessChannelMode(QProcess::MergedChannels);
        ldd.start("ldd", {app + "/" + name});
        ASSERT_TRUE(ldd.waitForFinished(30000));
        QStringList wrong;
        bool hidport = false;
        for (const QString& line : QString::fromLocal8Bit(ldd.readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (line.contains("not found") || line.contains(RAVELIN_BINARY_DIR))
                wrong << line.trimmed();
            hidport = hidport || line.contains("libhidport.so => " + app + "/libhidport.so");
        }
        EXPECT_EQ(wrong, QStringList()) << name.toStdString();
        const bool needsHidport = name != "libhidport.so" && name != "libTessaly.so";
        EXPECT_EQ(hidport, needsHidport) << name.toStdString() << ": libhidport.so of the installed folder";
    }

    env_ = plain;
    program_ = root + "/usr/bin/ravelin";
    DevToolsClient page;
    ASSERT_TRUE(startAndConnect(page));
    const QString list = pageCommand(page, "GetDevicesList");
    QMap<QString, QString> paths;
    for (const QJsonValue& record : QJsonDocument::fromJson(list.toUtf8()).array())
        paths[record.toObject().value("Version").toString()] = record.toObject().value("DevicePath").toString();
    EXPECT_TRUE(paths.value("05AC024F").contains("vid_05ac&pid_024f&mi_01")) << list.toStdString();
    EXPECT_TRUE(paths.value("258A002E").contains("vid_258a&pid_002e&mi_01")) << list.toStdString();
    const QString item = "document.querySelector('.device-item[data-key=\"%1\"] .device-name')";
    EXPECT_EQ(waitInPage(page,
                         item.arg("05AC024F") + ".textContent + ' ' + " + item.arg("258A002E") + ".textContent",
                         "document.getElementById('device-list').textContent", 30000),
              "XJTX3641 BX636PN");

    // Without a tray, the close question tells how to quit by the name the
    // system gives the process started through the link.
    act(page, "document.getElementById('window-close').click();");
    const QString question = waitInPage(page, "document.getElementById('window-close-question').textContent",
                                        "document.body.textContent");
    EXPECT_TRUE(question.contains("end Ravelin in the system monitor, run pkill -ix ravelin")) << question.toStdString();
    QFile name(QString("/proc/%1/comm").arg(first_.processId()));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(name.readAll()).trimmed(), "ravelin") << "pkill -ix ravelin would not find it";
}

}  // namespace

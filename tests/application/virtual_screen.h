#pragma once
// An X server of the test's own (Xvfb) whose screen is kept in a file that
// shows what the screen shows, and, when asked, a window manager on it
// (openbox).
#include "platform/desktop/window_manager.h"
#include "xwd_image.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

class VirtualScreen {
public:
    ~VirtualScreen()
    {
        for (QProcess* p : {&manager_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts the server: one 1920 x 1080 screen at 96 dpi, kept as it is when
    // its last client goes (a server that resets clears what clients left on
    // the screen and takes no connections for a while).
    ::testing::AssertionResult start()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return ::testing::AssertionFailure() << "Xvfb is missing: scripts/install-deps installs it";
        if (!dir_.isValid())
            return ::testing::AssertionFailure() << "no folder for the screen file";
        xvfb_.setProgram(xvfb);
        xvfb_.setArguments({"-displayfd", "1", "-screen", "0", "1920x1080x24", "-dpi", "96", "-nocursor", "-noreset",
                            "-fbdir", dir_.path(), "-nolisten", "tcp"});
        xvfb_.start();
        if (!xvfb_.waitForStarted(10000))
            return ::testing::AssertionFailure() << "Xvfb did not start";
        // The server writes its display number once it takes connections.
        QByteArray number;
        const QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && !deadline.hasExpired() && xvfb_.state() == QProcess::Running) {
            xvfb_.waitForReadyRead(200);
            number += xvfb_.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return ::testing::AssertionFailure() << "Xvfb did not start: " << xvfb_.readAllStandardError().toStdString();
        display_ = ":" + QString::fromLatin1(number.trimmed());
        return ::testing::AssertionSuccess();
    }

    // Starts openbox on the screen and waits until it manages it.
    ::testing::AssertionResult startWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty())
            return ::testing::AssertionFailure() << "openbox is missing: scripts/install-deps installs it";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("HOME", dir_.path());
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        manager_.start(openbox, {"--sm-disable"});
        const QDeadlineTimer deadline(20000);
        while (!rvl::windowManagerRunsOn(display_.toLatin1()).value_or(false)) {
            if (deadline.hasExpired() || manager_.state() == QProcess::NotRunning)
                return ::testing::AssertionFailure() << "openbox does not manage the screen: "
                                                     << manager_.readAll().toStdString();
            // Ends early only if openbox ends.
            manager_.waitForFinished(50);
        }
        return ::testing::AssertionSuccess();
    }

    QString display() const { return display_; }

    // What the screen shows now; a null image when the file does not read.
    QImage image() const
    {
        QFile file(QDir(dir_.path()).filePath("Xvfb_screen0"));
        return file.open(QIODevice::ReadOnly) ? readXwd(file.readAll()) : QImage();
    }

private:
    QTemporaryDir dir_;
    QProcess xvfb_;
    QProcess manager_;
    QString display_;
};

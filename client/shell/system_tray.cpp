#include "shell/system_tray.h"

#include <QAction>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace {

// The icon is a PNG of our own, read as one: left to find its format, Qt
// loads every image format plugin (and the SVG module behind one) to ask it,
// and they would stay in memory for nothing.
QIcon trayImage()
{
    QImageReader reader(QStringLiteral(":/image/tray"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

}  // namespace

SystemTray::SystemTray(QObject* parent) : QSystemTrayIcon(parent)
{
    Q_INIT_RESOURCE(image);
    setIcon(trayImage());
    trayMenu_ = new QMenu(qobject_cast<QWidget*>(parent));
    openAction_ = new QAction("Open", this);
    exitAction_ = new QAction("Exit", this);
    trayMenu_->addAction(openAction_);
    trayMenu_->addAction(exitAction_);
    trayMenu_->addSeparator();
    setContextMenu(trayMenu_);

    connect(this, &QSystemTrayIcon::activated, this, &SystemTray::doshowWidget);
    connect(openAction_, &QAction::triggered, this, &SystemTray::doshowWidget);
    connect(exitAction_, &QAction::triggered, this, &SystemTray::docloseApp);
}

SystemTray::~SystemTray()
{
    // The menu belongs to the window and may outlive the icon: it goes with it.
    delete trayMenu_;
    delete openAction_;
    delete exitAction_;
}

/*
 * Puts an icon with an Open and an Exit entry in the notification area: activating the icon or
 * choosing Open runs doshowWidget, choosing Exit runs docloseApp.
 */
#include "system_tray.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QWidget>

SystemTray::SystemTray(QObject* parent) : QSystemTrayIcon(parent)
{
    Q_INIT_RESOURCE(image);
    setIcon(QIcon(":/image/tray"));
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
    // The menu only lists the actions; their parent is this object, so deleting the menu leaves
    // them alive.
    delete openAction_;
    delete exitAction_;
}

#pragma once
// The program's icon in the notification area, with a menu of "Open" and
// "Exit". Any activation of the icon and "Open" ask the main window to show
// itself; "Exit" asks the program to end.
#include <QSystemTrayIcon>

class QAction;
class QMenu;

class SystemTray : public QSystemTrayIcon {
    Q_OBJECT
public:
    // The main window passes itself: the menu is its child.
    explicit SystemTray(QObject* parent);
    ~SystemTray() override;

    QMenu* trayMenu() const { return trayMenu_; }
    QAction* openAction() const { return openAction_; }
    QAction* exitAction() const { return exitAction_; }

signals:
    void showWidget();
    void closeApp();

public slots:
    void doshowWidget() { emit showWidget(); }
    void docloseApp() { emit closeApp(); }

private:
    QMenu* trayMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* exitAction_ = nullptr;
};

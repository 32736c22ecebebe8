#pragma once
// What the browser host reads from the application's main window: its brand
// (the brand folder of the local resource server's rules), its scale values
// (the zoom correction of new navigations) and the window that a page's
// "MoveWindow" request moves. Called on the Qt main thread only.
#include <QString>

class QWidget;

class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual QString brand() const = 0;
    virtual float dpiStep() const = 0;
    virtual float screenFactor() const = 0;
    // Moves the pop-up opened last (else the main window) by (dx, dy); a
    // request of the main window's own page moves the main window. asking is
    // the window of the page that asked (null when not known).
    virtual void moveActiveWindow(int dx, int dy, QWidget* asking) = 0;
};

#pragma once
// Binding of the 2.4 GHz wireless mouse library. The library is not part of
// this build yet, so opening the mouse fails: the scan then classifies the
// mouse's interface by its later rules, as it does when the library is missing.
#include <QObject>

class ms_handler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Binds the library, tells it the mouse's ids and sensor and opens the
    // device with the main window's handle; true only when the library opened it.
    bool initMouse();
};

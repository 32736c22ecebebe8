#pragma once
// Binding of the RGB keyboard library. The library is not part of this build
// yet, so opening the keyboard fails: the scan then classifies the keyboard's
// interface by its later rules, as it does when the library is missing.
#include <QObject>

class kb_handler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Binds the library, tells it the keyboard's ids and opens the device with
    // the main window's handle; true only when the library opened it.
    bool initKeyboard();
};

#pragma once
// A device_data_handler with the three shipped key-code tables loaded, as the
// main window sets one up, for tests that look codes up or encode functions.
#include "device_functions/dispatch/device_data_handler.h"

#include <gtest/gtest.h>

#include <QThread>

class KeyTableHandler {
public:
    KeyTableHandler() : handler(new device_data_handler(&thread)) {
        handler->loadBuiltInKeyCodeTables();
    }
    ~KeyTableHandler() {
        thread.quit();
        EXPECT_TRUE(thread.wait(10000)) << "the handler's thread did not end";
        delete handler;
    }
    KeyTableHandler(const KeyTableHandler&) = delete;
    KeyTableHandler& operator=(const KeyTableHandler&) = delete;

    // The handler with the given table in its key-table document, as an
    // applier run of that device family leaves it.
    device_data_handler& with(const char* version) {
        EXPECT_TRUE(handler->loadKeyTableDocument(QString::fromLatin1(version))) << version;
        return *handler;
    }
    device_data_handler& operator*() { return *handler; }
    device_data_handler* operator->() { return handler; }

private:
    QThread thread;
    device_data_handler* handler;
};

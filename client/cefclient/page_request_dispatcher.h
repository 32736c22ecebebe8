#pragma once
// The command dispatcher as the browser host sees it (the main window's
// onJsMessage). Every page request that the bridge does not handle itself ends
// here, on the Qt main thread, from a page of the portal's origin (the bridge
// refuses every other); the dispatcher answers through the callback at
// most once, or not at all.
#include "cefclient/query_callback.h"

#include <QString>

class PageRequestDispatcher {
public:
    virtual ~PageRequestDispatcher() = default;
    virtual void onJsMessage(const QString& request, const QueryCallbackRef& callback) = 0;
};

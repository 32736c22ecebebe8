#pragma once
// The one query handler of the page bridge. It sees only requests of frames
// that passed the origin rule (BrowserSideRouter). It notes which window a
// request came from, handles the two window requests itself (move, minimise) and
// hands every other request to the current listener view as a MessageEvent.
#include "cefclient/query_callback.h"

#include <QString>
#include <QVector>

class ClientHandler;
class QWebEnginePage;
class QWidget;

namespace window_test {

class Handler {
public:
    // Always true: no request goes on to another handler.
    bool OnQuery(ClientHandler& client, QWebEnginePage* browser, const QString& request,
                 const QueryCallbackRef& callback);

    // The integers of a "MoveWindow" request, read from its twelfth character
    // on: decimal integers (blanks before, optional sign), each optionally
    // followed by one ",", up to the first that cannot be read.
    static QVector<int> moveWindowArguments(const QString& request);
    static bool isMinimiseRequest(const QString& request);
};

// Minimises the top-level window of `window` without activating anything;
// where no window manager would iconify it (rvl::windowsCanBeMinimised), it
// is left as it is.
void minimizeTargetWindow(QWidget* window);

}  // namespace window_test

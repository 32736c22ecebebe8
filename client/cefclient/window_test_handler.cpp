#include "cefclient/window_test_handler.h"

#include "cefclient/client_handler.h"
#include "common/log_ring.h"
#include "platform/desktop/window_manager.h"

#include <QWebEnginePage>
#include <QWidget>

#include <limits>

namespace window_test {

QVector<int> Handler::moveWindowArguments(const QString& request)
{
    QVector<int> values;
    const int n = request.size();
    int i = 11;  // "MoveWindow" and one separator of any kind
    while (i < n) {
        int j = i;
        while (j < n && request[j].isSpace())
            ++j;
        bool negative = false;
        if (j < n && (request[j] == QLatin1Char('+') || request[j] == QLatin1Char('-')))
            negative = request[j++] == QLatin1Char('-');
        const int digits = j;
        qint64 value = 0;
        while (j < n && request[j] >= QLatin1Char('0') && request[j] <= QLatin1Char('9')) {
            value = value * 10 + (request[j].unicode() - '0');
            if (value > qint64(std::numeric_limits<int>::max()) + 1)
                return values;  // outside the 32-bit range: the read fails
            ++j;
        }
        if (j == digits)
            break;
        if (negative)
            value = -value;
        if (value > std::numeric_limits<int>::max())
            break;
        values.push_back(int(value));
        i = j;
        if (i < n && request[i] == QLatin1Char(','))
            ++i;
    }
    return values;
}

bool Handler::isMinimiseRequest(const QString& request)
{
    return request == QLatin1String("{\"FuncName\":\"MinisizeWindow\"}");
}

bool Handler::OnQuery(ClientHandler& client, QWebEnginePage* browser, const QString& request,
                      const QueryCallbackRef& callback)
{
    if (browser && browser->view())
        client.setTargetWindow(browser->view()->window());

    if (request.startsWith(QLatin1String("MoveWindow"))) {
        const QVector<int> v = moveWindowArguments(request);
        if (v.size() == 4) {
            if (HostWindow* host = client.hostWindow())
                host->moveActiveWindow(v[0], v[1], browser && browser->view() ? browser->view()->window() : nullptr);
            callback->Success(QString());
        }
        return true;
    }
    if (isMinimiseRequest(request)) {
        minimizeTargetWindow(client.targetWindow());
        return true;
    }
    if (ClientHandler::Listener* listener = client.listener()) {
        // Noted first: the listener may run the command as soon as it has
        // the event.
        listener->browser = browser;
        listener->OnMessageEvent(new MessageEvent(request, callback));
    }
    return true;
}

void minimizeTargetWindow(QWidget* window)
{
    if (!window)
        return;
    // Nothing would take the window off the screen, and its page would stop
    // painting for good: it stays as it is.
    if (!rvl::windowsCanBeMinimised()) {
        logPrintf("Application Info: no window manager runs on this display, the window is not minimised\n");
        return;
    }
    // A minimised window reports itself as shown minimised, never as the
    // "minimised without activation" command asked for, so this always
    // minimises; showMinimized activates nothing.
    window->window()->showMinimized();
}

}  // namespace window_test

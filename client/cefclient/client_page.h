#pragma once
// A browser page of the program: reports its navigations and failed loads to
// the client.
#include <QWebEnginePage>

class ClientHandler;

class ClientPage : public QWebEnginePage {
    Q_OBJECT
public:
    ClientPage(ClientHandler* client, QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    ClientHandler* client_;
};

#pragma once
// Serves the local resource server's answers for our scheme. What the rules
// send to the network cannot go there on this scheme: the request fails, and
// a page that failed to load gets the client's error page.
#include <QWebEngineUrlSchemeHandler>

class ClientHandler;

class LocalSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit LocalSchemeHandler(ClientHandler* client);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    ClientHandler* client_;
};

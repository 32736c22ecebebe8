#pragma once
// Serves the local resource server's answers for our scheme. What the rules
// send to the network is answered the way the portal's web server would,
// from the package by the URL's path; what the package does not hold fails,
// and a page that failed to load gets the client's error page.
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

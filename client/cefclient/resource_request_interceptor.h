#pragma once
// Sends font and "live.html" requests where the local resource server's
// response rule says, before they leave. Runs on Qt WebEngine's IO thread and
// reads only settings fixed at construction.
#include "cefclient/local_resource_server.h"

#include <QWebEngineUrlRequestInterceptor>

class ResourceRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit ResourceRequestInterceptor(const LocalResourceServer::Settings& settings) : settings_(settings) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const LocalResourceServer::Settings settings_;
};

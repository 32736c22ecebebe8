#include "cefclient/resource_request_interceptor.h"

void ResourceRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QString target =
        LocalResourceServer::OnResourceResponse(settings_, info.requestUrl().toString(QUrl::FullyEncoded));
    if (!target.isEmpty())
        info.redirect(QUrl(target));
}

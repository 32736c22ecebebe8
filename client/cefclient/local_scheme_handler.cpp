#include "cefclient/local_scheme_handler.h"

#include "cefclient/client_handler.h"
#include "cefclient/local_resource_server.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

LocalSchemeHandler::LocalSchemeHandler(ClientHandler* client) : client_(client) {}

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QString url = job->requestUrl().toString(QUrl::FullyEncoded);
    const LocalResourceServer::Context ctx = client_->resourceContext();
    ResourceAnswer answer = LocalResourceServer::GetResourceHandler(ctx, url);
    // What the rules leave to the network is the portal's web server's to
    // answer, and the portal is our package: the icon font that every font
    // request is redirected to lives there, among the portal's other files.
    if (answer.network)
        answer = LocalResourceServer::portalServer(ctx, url);
    if (answer.network) {
        client_->noteFailedRequest(url, -6, QStringLiteral("ERR_FILE_NOT_FOUND"));
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Qt sets the length from the body; status and extra headers of audio
    // answers have no place in a scheme reply here.
    auto* body = new QBuffer(job);
    body->setData(answer.body);
    body->open(QIODevice::ReadOnly);
    job->reply(answer.mimeType, body);
}

#include "cefclient/client_page.h"

#include "cefclient/client_handler.h"
#include "common/log_ring.h"

ClientPage::ClientPage(ClientHandler* client, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), client_(client)
{
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            client_->OnLoadError(this, requestedUrl().toString(QUrl::FullyEncoded));
    });
}

bool ClientPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    client_->OnBeforeBrowse(this, url);
    return true;
}

void ClientPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                          const QString& source)
{
    if (level == ErrorMessageLevel)
        logPrintf("page: %s:%d: %s\n", qPrintable(source), line, qPrintable(message));
}

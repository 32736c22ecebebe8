#include "cefclient/client_handler.h"

#include "cefclient/browser_side_router.h"
#include "cefclient/client_app.h"
#include "cefclient/download_target.h"
#include "cefclient/local_scheme_handler.h"
#include "cefclient/resource_request_interceptor.h"
#include "cefclient/window_test_handler.h"
#include "common/log_ring.h"
#include "common/update_folder.h"
#include "platform/desktop/file_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QStandardPaths>
#include <QThread>
#include <QWebChannel>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cmath>

namespace {
// Which client is alive. Senders take it shared, the destructor exclusively,
// so a sender that runs while the client goes away either posts before it is
// gone or does nothing.
QReadWriteLock liveLock;
ClientHandler* liveClient = nullptr;

float zoomLevelOf(double factor)
{
    return factor == 1.0 ? 0.0f : float(std::log(factor) / std::log(1.2));
}
}  // namespace

ClientHandler::ClientHandler(bool useViews, const QString& appFolder, QWebEngineProfile* profile)
    : useViews_(useViews),
      appFolder_(appFolder.isEmpty() ? QCoreApplication::applicationDirPath() : appFolder),
      profile_(profile ? profile : QWebEngineProfile::defaultProfile()),
      settings_(LocalResourceServer::loadSettings()),
      portal_(settings_.portalRootUrl)
{
    if (!devMode_) {
        const QString path = appFolder_ + QStringLiteral("/theme.pak");
        qDebug("theme package: %s", qPrintable(path));
        if (!themePackage_.load(path)) {
            qWarning("Application Error: theme package %s could not be read: local pages are not served",
                     qPrintable(path));
            logPrintf("theme package %s could not be read: local pages are not served\n", qPrintable(path));
        }
    }

    schemeHandler_ = std::make_unique<LocalSchemeHandler>(this);
    profile_->installUrlSchemeHandler(ClientApp::kScheme, schemeHandler_.get());
    interceptor_ = std::make_unique<ResourceRequestInterceptor>(settings_);
    profile_->setUrlRequestInterceptor(interceptor_.get());
    ClientApp::createRenderDelegates(profile_);
    connect(profile_, &QWebEngineProfile::downloadRequested, this, &ClientHandler::OnBeforeDownload);

    {
        QWriteLocker live(&liveLock);
        previousLive_ = liveClient;
        liveClient = this;
    }
    setClientHandler(this);
}

ClientHandler::~ClientHandler()
{
    {
        QWriteLocker live(&liveLock);
        if (liveClient == this)
            liveClient = previousLive_.data();
    }
    if (clientHandler() == this)
        setClientHandler(previousLive_.data());
    if (profile_) {
        profile_->removeUrlSchemeHandler(schemeHandler_.get());
        profile_->setUrlRequestInterceptor(nullptr);
    }
}

ClientHandler* ClientHandler::current()
{
    QReadLocker live(&liveLock);
    return liveClient;
}

QWebEnginePage* ClientHandler::browser() const
{
    QMutexLocker lock(&lock_);
    return firstBrowser_.data();
}

void ClientHandler::setTargetWindow(QWidget* window)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, window] { setTargetWindow(window); }, Qt::QueuedConnection);
        return;
    }
    QMutexLocker lock(&lock_);
    targetWindowHandle_ = window;
}

QWidget* ClientHandler::targetWindow() const
{
    QMutexLocker lock(&lock_);
    return targetWindowHandle_.data();
}

LocalResourceServer::Context ClientHandler::resourceContext() const
{
    LocalResourceServer::Context ctx;
    ctx.portalRootUrl = settings_.portalRootUrl;
    ctx.brand = hostWindow_ ? hostWindow_->brand() : QString();
    ctx.appFolder = appFolder_;
    ctx.themeRoot = appFolder_ + QStringLiteral("/theme");
    ctx.devMode = devMode_;
    ctx.package = &themePackage_;
    return ctx;
}

void ClientHandler::OnAfterCreated(QWebEnginePage* browser)
{
    if (queryHandlers_.empty())
        queryHandlers_.push_back(std::make_unique<window_test::Handler>());

    // The page's end of the bridge; it must be in place before the page's
    // first document is created.
    const quint64 serial = nextPageSerial_++;
    auto* router = new BrowserSideRouter(this, browser, serial, portal_);
    auto* channel = new QWebChannel(browser);
    channel->registerObject(QStringLiteral("ravelinBridge"), router);
    browser->setWebChannel(channel);
    routers_.insert(serial, router);

    Listener* current = listener();
    {
        QMutexLocker lock(&lock_);
        if (!firstBrowser_) {
            firstBrowser_ = browser;
            if (current)
                current->browser = browser;
        }
    }
    if (current) {
        current->OnBrowserCreated(browser);
        browserList_.append(browser);
    }
}

void ClientHandler::OnBeforeClose(QWebEnginePage* browser)
{
    for (auto it = routers_.begin(); it != routers_.end();) {
        if (!it.value() || it.value()->page() == browser) {
            {
                QMutexLocker lock(&lock_);
                loadedFrames_.removePage(it.key());
            }
            it = routers_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = 0; i < browserList_.size(); ++i) {
        if (browserList_[i] == browser) {
            browserList_.removeAt(i);
            break;
        }
    }
}

bool ClientHandler::zoomCorrection(float zoomLevel, float screenFactor, float dpiStep, float* newLevel)
{
    if (zoomLevel != 0.0f)
        return false;
    if (screenFactor < 1.0f) {
        *newLevel = 0.0f - screenFactor;
        return true;
    }
    if (screenFactor == 1.0f && dpiStep > 1.0f) {
        *newLevel = 0.0f - dpiStep;
        return true;
    }
    return false;
}

void ClientHandler::OnBeforeBrowse(QWebEnginePage* browser, const QUrl& url)
{
    Q_UNUSED(url);
    if (!hostWindow_)
        return;
    float level = 0;
    if (zoomCorrection(zoomLevelOf(browser->zoomFactor()), hostWindow_->screenFactor(), hostWindow_->dpiStep(),
                       &level))
        browser->setZoomFactor(std::pow(1.2, double(level)));
}

QStringList ClientHandler::loadedFrameUrls() const
{
    QMutexLocker lock(&lock_);
    return loadedFrames_.urls();
}

void ClientHandler::noteFailedRequest(const QString& url, int errorCode, const QString& errorText)
{
    // Only the newest failures matter: the page's own load is among them.
    if (failedRequests_.size() >= 64)
        failedRequests_.clear();
    failedRequests_.insert(url, {errorCode, errorText});
}

QString ClientHandler::errorPageHtml(const QString& failedUrl, const QString& errorText, int errorCode)
{
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl.toHtmlEscaped() +
           QStringLiteral(" with error ") + errorText.toHtmlEscaped() + QStringLiteral(" (") +
           QString::number(errorCode) + QStringLiteral(").</h2></body></html>");
}

QString ClientHandler::makeDataUri(const QString& text, const QString& mimeType)
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(text.toUtf8().toBase64())));
}

void ClientHandler::OnLoadError(QWebEnginePage* browser, const QString& failedUrl)
{
    const auto it = failedRequests_.constFind(failedUrl);
    if (it == failedRequests_.constEnd())
        return;
    const QPair<int, QString> failure = it.value();
    failedRequests_.erase(it);
    browser->setUrl(QUrl(makeDataUri(errorPageHtml(failedUrl, failure.second, failure.first), "text/html")));
}

bool ClientHandler::refuseDrag(Qt::DropActions offered)
{
    return offered & Qt::LinkAction;
}

void ClientHandler::OnQuery(QWebEnginePage* browser, const QString& request, const QueryCallbackRef& callback)
{
    if (!queryHandlers_.empty())
        queryHandlers_.front()->OnQuery(*this, browser, request, callback);
}

void ClientHandler::OnFrameLoadEnd(quint64 pageSerial, int frameId, const QString& url)
{
    QMutexLocker lock(&lock_);
    loadedFrames_.loadEnd({pageSerial, frameId}, url);
}

void ClientHandler::OnFrameGone(quint64 pageSerial, int frameId)
{
    QMutexLocker lock(&lock_);
    if (frameId == 0)
        loadedFrames_.removePage(pageSerial);
    else
        loadedFrames_.remove({pageSerial, frameId});
}

void ClientHandler::sendPageEvent(const QString& name, const QVariantList& args, bool hotKeyOnly)
{
    QReadLocker live(&liveLock);
    if (liveClient != this)
        return;
    QMetaObject::invokeMethod(
        this, [this, name, args, hotKeyOnly] { deliverPageEvent(name, args, hotKeyOnly); }, Qt::QueuedConnection);
}

void ClientHandler::deliverPageEvent(const QString& name, const QVariantList& args, bool hotKeyOnly)
{
    QVector<FrameKey> frames;
    {
        QMutexLocker lock(&lock_);
        frames = loadedFrames_.chosen(hotKeyOnly, pageName);
    }
    for (const FrameKey& key : qAsConst(frames)) {
        if (BrowserSideRouter* router = routers_.value(key.page))
            router->deliverEvent(key.frame, name, args);
    }
}

void ClientHandler::sendDeviceData(const QString& text) { sendPageEvent(QStringLiteral("OnDeviceData"), {text}, false); }
void ClientHandler::sendHotKey(const QString& keyName) { sendPageEvent(QStringLiteral("HotKeyMsg"), {keyName}, true); }
void ClientHandler::sendDevicesChanged() { sendPageEvent(QStringLiteral("DevicesChanged"), {0}, false); }
void ClientHandler::sendSaveXmlNotice(const QString& xml)
{
    sendPageEvent(QStringLiteral("OnNotifySaveXml"), {xml}, false);
}
void ClientHandler::sendUpdateState(const QString& progress)
{
    sendPageEvent(QStringLiteral("RefreshUpdateState"), {progress}, false);
}
void ClientHandler::sendDownloadState(qint64 total, qint64 received, const QString& path)
{
    // The page gets the low 32 bits of each count, read as signed.
    sendPageEvent(QStringLiteral("RefreshDownState"), {qint32(total), qint32(received), path}, false);
}
void ClientHandler::sendMusicData(const QString& text) { sendPageEvent(QStringLiteral("OnRGBMusicData"), {text}, false); }

void ClientHandler::OnBeforeDownload(QWebEngineDownloadItem* download)
{
    const QString name = download_target::plainName(download->suggestedFileName());
    const QUrl pageUrl = download->page() ? download->page()->url() : QUrl();
    // What lands in the update folder can be installed from there, so only
    // the portal's own downloads go there unasked; anything else still
    // downloads, where the user says.
    const bool portals = download_target::isPortalDownload(portal_, pageUrl, download->url());
    if (!portals)
        logPrintf("download %s from %s is not the portal's: the user chooses where it goes\n", qPrintable(name),
                  qPrintable(download->url().toDisplayString().left(200)));
    QString path;
    if (!portals || download_target::asksWhereToSave(name)) {
        rvl::FileDialogRequest request;
        request.kind = rvl::FileDialogRequest::Save;
        request.parent = targetWindow();
        request.start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QLatin1Char('/') + name;
        const rvl::FileDialogAnswer answer = rvl::runFileDialog(request);
        path = answer.file();
        if (path.isEmpty()) {
            download->cancel();
            return;
        }
    } else {
        // Update packages wait there for the page's update commands.
        if (!ensureUpdateFolder())
            logPrintf("the update folder %s cannot be made\n", qPrintable(updateFolder()));
        path = download_target::freePath(QDir(updateFolder()).absolutePath(), name, downloadTargets_);
    }
    downloadTargets_.insert(path);
    download->setDownloadDirectory(QFileInfo(path).path());
    download->setDownloadFileName(QFileInfo(path).fileName());
    // The end is reported once, by finished().
    connect(download, &QWebEngineDownloadItem::downloadProgress, this, [this, download] {
        if (!download->isFinished())
            OnDownloadUpdated(download);
    });
    connect(download, &QWebEngineDownloadItem::finished, this, [this, download, path] {
        downloadTargets_.remove(path);
        OnDownloadUpdated(download);
    });
    download->accept();
}

void ClientHandler::OnDownloadUpdated(QWebEngineDownloadItem* download)
{
    const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    sendDownloadState(download->totalBytes(), download->receivedBytes(), path);
    if (download->state() == QWebEngineDownloadItem::DownloadCompleted)
        sendDownloadState(100, 100, path);
}

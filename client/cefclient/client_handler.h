#pragma once
// The one browser client of the program. Every page of every view is attached
// to it: it owns the page bridge's query handler, the table of loaded frames
// that page events go to, the theme package that the local resource server
// reads, and the target window that the page's window requests act on.
//
// Threads: everything runs on the Qt main thread (Qt WebEngine calls its page
// and scheme hooks there), except the page-event senders, which may be called
// from any thread and queue to the main thread, and setTargetWindow, which
// posts itself there when called elsewhere.
//
// Locks: `lock_` guards firstBrowser_, loadedFrames_ and targetWindowHandle_;
// nothing else is taken while it is held. A process-wide lock guards which
// client is alive, so that senders called at exit do nothing once it is gone.
#include "cefclient/host_window.h"
#include "cefclient/local_resource_server.h"
#include "cefclient/loaded_frames.h"
#include "cefclient/message_event.h"
#include "cefclient/page_request_dispatcher.h"
#include "cefclient/portal_origin.h"
#include "cefclient/theme_package.h"
#include "common/page_events.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QWebEngineProfile>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QWebEngineDownloadItem;
class QWebEnginePage;
class QWebEngineProfile;
class BrowserSideRouter;
class LocalSchemeHandler;
class ResourceRequestInterceptor;
namespace window_test {
class Handler;
}

class ClientHandler : public QObject, public PageEventSink {
    Q_OBJECT
public:
    // The view that receives page requests (QCefWebView).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnBrowserCreated(QWebEnginePage* browser) = 0;
        // Takes ownership of the event. Called on the main thread; the view
        // runs the request before it returns.
        virtual void OnMessageEvent(MessageEvent* event) = 0;
        // Written by the client: the first browser, then the browser of each
        // forwarded request. Main thread only.
        QPointer<QWebEnginePage> browser;
    };

    // appFolder: where theme.pak and the "screen_" images live; empty means
    // the program's own folder. profile: null means the default profile. The
    // client installs the local resource server and the page bridge script on
    // the profile and becomes the process-wide page-event sink.
    explicit ClientHandler(bool useViews, const QString& appFolder = QString(),
                           QWebEngineProfile* profile = nullptr);
    ~ClientHandler() override;

    // The live client, or null.
    static ClientHandler* current();

    QWebEngineProfile* profile() const { return profile_; }
    QString applicationFolder() const { return appFolder_; }
    const ThemePackage& themePackage() const { return themePackage_; }
    const LocalResourceServer::Settings& settings() const { return settings_; }
    // portalRootUrl + "local/": the start page is this + brand + "/client.html".
    QString portalBaseUrl() const { return LocalResourceServer::portalBaseUrl(settings_.portalRootUrl); }
    // What the local resource server reads for one request (main thread).
    LocalResourceServer::Context resourceContext() const;
    const QString pageName = QStringLiteral("quick_set.html");

    // The first browser created in the process (kept after it closes until
    // its page is deleted), or null.
    QWebEnginePage* browser() const;

    // Top-level window that the page's window requests act on. From another
    // thread the store is posted to the main thread and happens later.
    void setTargetWindow(QWidget* window);
    QWidget* targetWindow() const;

    Listener* listener() const { return listener_.load(); }
    void setListener(Listener* listener) { listener_.store(listener); }

    // Filled by the application shell; null until then (requests are then
    // dropped, brand reads as empty, no zoom correction, nothing moves).
    void setDispatcher(PageRequestDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    PageRequestDispatcher* dispatcher() const { return dispatcher_; }
    void setHostWindow(HostWindow* window) { hostWindow_ = window; }
    HostWindow* hostWindow() const { return hostWindow_; }

    // Page life span, called by QCefWebView and the page hooks.
    void OnAfterCreated(QWebEnginePage* browser);
    void OnBeforeClose(QWebEnginePage* browser);
    // Navigation of the page (or one of its frames) to url is about to start.
    void OnBeforeBrowse(QWebEnginePage* browser, const QUrl& url);
    // A load of the page failed. Only failures the local resource server
    // caused (recorded with noteFailedRequest) replace the page by the error
    // page: Qt reports stopped loads as failures too, and shows its own error
    // page for failures of the network.
    void OnLoadError(QWebEnginePage* browser, const QString& failedUrl);

    // From the page bridge of one page, once the frame passed the origin rule.
    void OnQuery(QWebEnginePage* browser, const QString& request, const QueryCallbackRef& callback);
    void OnFrameLoadEnd(quint64 pageSerial, int frameId, const QString& url);
    void OnFrameGone(quint64 pageSerial, int frameId);

    // Downloads of every page of the profile. Decides where a download goes
    // (download_target.h: only the portal's own go unasked into the update
    // folder), asking through the file-dialog seam where the user chooses,
    // and starts it; a cancelled dialog cancels it.
    void OnBeforeDownload(QWebEngineDownloadItem* download);
    // Reports a download to the page as "RefreshDownState" (total, received,
    // full path); once it is complete a second time as (100, 100, path).
    void OnDownloadUpdated(QWebEngineDownloadItem* download);

    // The URLs of the registered frames, in the order events go out.
    QStringList loadedFrameUrls() const;

    // The local resource server's last refusal of url, for the error page.
    void noteFailedRequest(const QString& url, int errorCode, const QString& errorText);

    // PageEventSink: any thread.
    void sendDeviceData(const QString& text) override;
    void sendHotKey(const QString& keyName) override;
    void sendDevicesChanged() override;
    void sendSaveXmlNotice(const QString& xml) override;
    void sendUpdateState(const QString& progress) override;
    void sendDownloadState(qint64 total, qint64 received, const QString& path) override;
    void sendMusicData(const QString& text) override;

    // Rules kept apart from the pages so they can be checked on their own.
    // Zoom correction of a navigation: true with the new CEF-style level when
    // the page's level z must change (factor = 1.2^level).
    static bool zoomCorrection(float zoomLevel, float screenFactor, float dpiStep, float* newLevel);
    // A drag entering a page is refused when it offers a link.
    static bool refuseDrag(Qt::DropActions offered);
    static QString errorPageHtml(const QString& failedUrl, const QString& errorText, int errorCode);
    static QString makeDataUri(const QString& text, const QString& mimeType);

private:
    void sendPageEvent(const QString& name, const QVariantList& args, bool hotKeyOnly);
    void deliverPageEvent(const QString& name, const QVariantList& args, bool hotKeyOnly);

    const bool useViews_;
    const bool devMode_ = false;
    QString appFolder_;
    QPointer<QWebEngineProfile> profile_;
    ThemePackage themePackage_;
    LocalResourceServer::Settings settings_;
    PortalOrigin portal_;
    std::vector<std::unique_ptr<window_test::Handler>> queryHandlers_;
    std::unique_ptr<LocalSchemeHandler> schemeHandler_;
    std::unique_ptr<ResourceRequestInterceptor> interceptor_;

    mutable QMutex lock_;
    QPointer<QWidget> targetWindowHandle_;
    QPointer<QWebEnginePage> firstBrowser_;
    LoadedFrames loadedFrames_;

    // The client that was live before this one, made live again when this
    // one goes (tests make a second client for a while).
    QPointer<ClientHandler> previousLive_;
    std::atomic<Listener*> listener_{nullptr};
    PageRequestDispatcher* dispatcher_ = nullptr;
    HostWindow* hostWindow_ = nullptr;
    QList<QPointer<QWebEnginePage>> browserList_;
    QHash<quint64, QPointer<BrowserSideRouter>> routers_;
    quint64 nextPageSerial_ = 1;
    QHash<QString, QPair<int, QString>> failedRequests_;
    // Targets of the downloads that run, so that two of one name get two
    // files. Main thread only, like the download callbacks.
    QSet<QString> downloadTargets_;
};

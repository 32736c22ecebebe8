#pragma once
// The widget that hosts one browser page. The main window and every pop-up
// window make one; the view that is the client's current listener carries the
// page requests of every page to the Qt main thread and on to the dispatcher.
#include "cefclient/client_handler.h"
#include "cefclient/query_callback.h"

#include <QSize>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <atomic>

class QWebEngineView;

class QCefWebView : public QWidget, public ClientHandler::Listener {
    Q_OBJECT
public:
    enum BrowserState { None = 0, Creating = 1, Created = 2 };

    explicit QCefWebView(QWidget* parent = nullptr);
    ~QCefWebView() override;

    // Stores the URL; creates the page (none), does nothing more (creating) or
    // navigates the client's first browser (created).
    void loadUrl(const QUrl& url);
    bool createBrowser(const QSize& size);
    bool navigate(const QUrl& url);
    // The client's first browser, or null.
    QWebEnginePage* browser() const;
    // This view's own page and web view, null before the page is created.
    QWebEnginePage* page() const;
    QWebEngineView* webView() const { return view_; }
    int browserState() const { return browserState_.load(); }
    QUrl url() const { return url_; }

    void OnBrowserCreated(QWebEnginePage* browser) override;
    void OnMessageEvent(MessageEvent* event) override;

signals:
    // Never emitted: requests travel as MessageEvents.
    void titleChanged(const QString& title);
    void urlChanged(const QUrl& url);
    void loadStarted();
    void loadFinished(bool ok);
    void navStateChanged(bool canGoBack, bool canGoForward);
    void jsMessage(const QString& request, const QueryCallbackRef& callback);

public slots:
    void back();
    void forward();
    void reload();
    void stop();
    void ResizeBrowser(const QSize& size);
    QVariant evaluateJavaScript(const QString& code, const QString& url);

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::atomic<int> browserState_{None};
    QUrl url_;
    QWebEngineView* view_ = nullptr;
};

#include "cefclient/qcef_web_view.h"

#include "cefclient/client_page.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QResizeEvent>
#include <QThread>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace {

// Drags that offer a link are refused wherever they enter the page: on the
// view and on the render widget Qt creates inside it later.
class DragGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (ClientHandler::refuseDrag(drag->possibleActions())) {
                drag->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QCefWebView::QCefWebView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

QCefWebView::~QCefWebView()
{
    if (ClientHandler* client = ClientHandler::current()) {
        if (client->listener() == this)
            client->setListener(nullptr);
        if (view_ && view_->page())
            client->OnBeforeClose(view_->page());
    }
}

void QCefWebView::loadUrl(const QUrl& url)
{
    url_ = url;
    switch (browserState_.load()) {
    case None:
        createBrowser(size());
        break;
    case Creating:
        break;
    default:
        navigate(url);
        break;
    }
}

bool QCefWebView::createBrowser(const QSize& size)
{
    ClientHandler* client = ClientHandler::current();
    if (browserState_.load() != None || size.width() < 1 || size.height() < 1 || !client)
        return false;

    view_ = new QWebEngineView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* guard = new DragGuard(view_);
    view_->installEventFilter(guard);
    auto* page = new ClientPage(client, client->profile(), view_);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    view_->setPage(page);
    view_->setGeometry(0, 0, size.width(), size.height());

    client->setListener(this);
    browserState_.store(Creating);
    // Qt makes the page at once: the client announces it before its first
    // document exists, so the bridge is in place for it.
    client->OnAfterCreated(page);
    page->load(url_.isEmpty() ? QUrl(QStringLiteral("about:blank")) : url_);
    view_->show();
    return true;
}

bool QCefWebView::navigate(const QUrl& url)
{
    QWebEnginePage* first = browser();
    if (url.isEmpty() || !first)
        return false;
    first->load(url_);
    return true;
}

QWebEnginePage* QCefWebView::browser() const
{
    ClientHandler* client = ClientHandler::current();
    return client ? client->browser() : nullptr;
}

QWebEnginePage* QCefWebView::page() const
{
    return view_ ? view_->page() : nullptr;
}

void QCefWebView::OnBrowserCreated(QWebEnginePage* browser)
{
    Q_UNUSED(browser);
    browserState_.store(Created);
}

void QCefWebView::OnMessageEvent(MessageEvent* event)
{
    // The event only has to reach this view's thread. Page requests arrive on
    // it already, and handing them over at once spares each one a trip
    // through the event queue; from another thread it is posted, ahead of
    // other events.
    if (QThread::currentThread() == thread()) {
        const std::unique_ptr<MessageEvent> delivered(event);
        QCoreApplication::sendEvent(this, delivered.get());
        return;
    }
    QCoreApplication::postEvent(this, event, Qt::HighEventPriority);
}

namespace {
void onFirstBrowser(const QCefWebView* view, QWebEnginePage::WebAction action)
{
    if (QWebEnginePage* first = view->browser())
        first->triggerAction(action);
}
}  // namespace

void QCefWebView::back() { onFirstBrowser(this, QWebEnginePage::Back); }
void QCefWebView::forward() { onFirstBrowser(this, QWebEnginePage::Forward); }
void QCefWebView::reload() { onFirstBrowser(this, QWebEnginePage::Reload); }
void QCefWebView::stop() { onFirstBrowser(this, QWebEnginePage::Stop); }

void QCefWebView::ResizeBrowser(const QSize& size)
{
    // This view's own page: the listener's may belong to another window.
    if (view_)
        view_->setGeometry(0, 0, size.width(), size.height());
}

QVariant QCefWebView::evaluateJavaScript(const QString& code, const QString& url)
{
    Q_UNUSED(url);
    QWebEnginePage* b = browser();
    if (!b)
        return QVariant(false);
    b->runJavaScript(code);
    return QVariant(true);
}

void QCefWebView::customEvent(QEvent* event)
{
    if (event->type() != messageEventType())
        return;
    auto* message = static_cast<MessageEvent*>(event);
    ClientHandler* client = ClientHandler::current();
    if (PageRequestDispatcher* dispatcher = client ? client->dispatcher() : nullptr)
        dispatcher->onJsMessage(message->text(), message->callback());
}

void QCefWebView::resizeEvent(QResizeEvent* event)
{
    switch (browserState_.load()) {
    case None:
        createBrowser(event->size());
        break;
    case Creating:
        break;
    default:
        ResizeBrowser(event->size());
        break;
    }
    QWidget::resizeEvent(event);
}

void QCefWebView::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void QCefWebView::showEvent(QShowEvent* event)
{
    createBrowser(size());
    QWidget::showEvent(event);
}

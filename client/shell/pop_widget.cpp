#include "shell/pop_widget.h"

#include "cefclient/qcef_web_view.h"
#include "shell/window.h"

#include <QEvent>
#include <QResizeEvent>

PopWidget::PopWidget(const QString& url, int width, int height, QWidget* parent)
    : QWidget(parent), url_(url), width_(width), height_(height)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowStaysOnTopHint);
    resize(width_, height_);
    setFocus();
    view_ = new QCefWebView(this);
    view_->resize(width_, height_);
    view_->loadUrl(QUrl(url_));
    view_->setFocus();
    installEventFilter(this);
}

PopWidget::~PopWidget()
{
    view_->deleteLater();
    view_ = nullptr;
}

bool PopWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || event->type() != QEvent::WindowActivate)
        return false;
    Window::makeRequestReceiver(view_, this);
    // The main window opened it and is its parent.
    if (auto* window = qobject_cast<Window*>(parentWidget()))
        window->setActivePopup(this);
    return true;
}

void PopWidget::resizeEvent(QResizeEvent* event)
{
    if (view_)
        view_->resize(event->size());
    QWidget::resizeEvent(event);
}

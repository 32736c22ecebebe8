#include "shell/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace {

constexpr int kHeight = 30;
constexpr int kIconSize = 20;

QPushButton* titleButton(const char* image, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(image));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(kHeight + 10, kHeight);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

titleBar::titleBar(QWidget* parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(image);
    setFixedHeight(kHeight);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(kIconSize, kIconSize);
    iconLabel_->setScaledContents(true);
    titleLabel_ = new QLabel(this);
    titleLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    minimizeButton_ = titleButton(":/image/min", "minimizeButton", this);
    maximizeButton_ = titleButton(":/image/max", "maximizeButton", this);
    closeButton_ = titleButton(":/image/x", "closeButton", this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(iconLabel_);
    layout->addWidget(titleLabel_);
    layout->addWidget(minimizeButton_);
    layout->addWidget(maximizeButton_);
    layout->addWidget(closeButton_);

    for (QPushButton* button : {minimizeButton_, maximizeButton_, closeButton_})
        connect(button, &QPushButton::clicked, this, &titleBar::onClicked);
}

bool titleBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        updateMaximize();
        return true;
    case QEvent::WindowTitleChange:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            titleLabel_->setText(widget->windowTitle());
            return true;
        }
        break;
    case QEvent::WindowIconChange:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            iconLabel_->setPixmap(widget->windowIcon().pixmap(iconLabel_->size()));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void titleBar::mousePressEvent(QMouseEvent* event)
{
    // The window system moves the window with the mouse, as by its caption.
    QWidget* top = window();
    if (top->isWindow() && top->windowHandle())
        top->windowHandle()->startSystemMove();
    event->ignore();
}

void titleBar::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click does not maximise.
}

void titleBar::onClicked()
{
    QWidget* top = window();
    if (!top->isWindow())
        return;
    QObject* button = sender();
    if (button == minimizeButton_)
        top->showMinimized();
    else if (button == maximizeButton_)
        top->isMaximized() ? top->showNormal() : top->showMaximized();
    else if (button == closeButton_)
        top->close();
}

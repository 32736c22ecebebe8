// The title bar of a frameless window: its buttons act on the window, and the
// window's title, icon and resize notices stop at the bar.
#include "shell/title_bar.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A frameless window that notes which notices reach it.
class FramelessWindow : public QWidget {
public:
    FramelessWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        bar = new titleBar(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        layout->addStretch();
        installEventFilter(bar);
        resize(400, 300);
    }
    titleBar* bar;
    QList<QEvent::Type> seen;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::WindowIconChange
            || e->type() == QEvent::Resize)
            seen << e->type();
        return QWidget::event(e);
    }
};

TEST(TitleBarTest, ButtonsActOnTheWindow)
{
    FramelessWindow window;
    window.show();
    window.bar->maximizeButton()->click();
    EXPECT_TRUE(window.isMaximized());
    window.bar->maximizeButton()->click();
    EXPECT_FALSE(window.isMaximized()) << "a second click restores";
    window.bar->minimizeButton()->click();
    EXPECT_TRUE(window.isMinimized());
    window.showNormal();
    window.bar->closeButton()->click();
    EXPECT_FALSE(window.isVisible());
    // Not one of the three buttons: nothing happens.
    window.show();
    QMetaObject::invokeMethod(window.bar, "onClicked");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
}

TEST(TitleBarTest, TitleIconAndResizeStopAtTheBar)
{
    FramelessWindow window;
    window.show();
    window.seen.clear();
    window.setWindowTitle("Ravelin");
    EXPECT_EQ(window.bar->titleLabel()->text(), "Ravelin");
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    window.setWindowIcon(QIcon(icon));
    EXPECT_EQ(window.bar->iconLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5), QColor(Qt::red));
    window.resize(500, 320);
    EXPECT_TRUE(window.seen.isEmpty()) << "the window saw " << window.seen.size() << " of them";
    // Its layout still follows the new size.
    EXPECT_EQ(window.bar->width(), 500);
}

}  // namespace

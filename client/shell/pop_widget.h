#pragma once
// A frameless, always-on-top window with a browser view of its own, opened by
// the page command "OpenView" to show a second page. While it is active the
// page requests of its page are still answered by the main window's
// dispatcher, and the page's window requests act on the pop-up.
#include <QString>
#include <QWidget>

class QCefWebView;

class PopWidget : public QWidget {
    Q_OBJECT
public:
    PopWidget(const QString& url, int width, int height, QWidget* parent);
    ~PopWidget() override;

    QCefWebView* view() const { return view_; }
    QString url() const { return url_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString url_;
    int width_;
    int height_;
    QCefWebView* view_;
};

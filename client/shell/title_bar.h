#pragma once
// A title bar for a frameless top-level window: the window's icon and title,
// buttons to minimise, maximise or restore and close it, and moving the window
// by dragging the bar. Installed as an event filter on the window whose title
// it shows. The main window draws no bar of its own (the page has one), so
// the program makes none.
#include <QWidget>

class QLabel;
class QPushButton;

class titleBar : public QWidget {
    Q_OBJECT
public:
    explicit titleBar(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* iconLabel() const { return iconLabel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QPushButton* minimizeButton() const { return minimizeButton_; }
    QPushButton* maximizeButton() const { return maximizeButton_; }
    QPushButton* closeButton() const { return closeButton_; }

public slots:
    void onClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Nothing follows the window's maximised state: the button stays as it is.
    void updateMaximize() {}

    QLabel* iconLabel_;
    QLabel* titleLabel_;
    QPushButton* minimizeButton_;
    QPushButton* maximizeButton_;
    QPushButton* closeButton_;
};

#pragma once
// Ends the program in order on SIGTERM (what a desktop session sends at
// log-out), SIGINT and SIGHUP. The handler only writes the signal's number
// into a pipe; the event loop reads it and reports it, and the receiver quits
// the loop, so the shut-down runs where it always runs: after the loop, with
// the views, the browser client and the single-instance socket closed in
// order.
#include <QObject>

class QSocketNotifier;

class ExitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (one object at a time); the previous ones come
    // back on destruction.
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // The first signal that arrived, 0 while none did.
    int received() const { return received_; }

signals:
    // Once, on the event loop, for the first signal that arrived.
    void exitRequested(int signal);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

#pragma once
// A stroke source for tests: serves the strokes it was given in order, answers
// hardware ids from its device list, and records what was passed on and how
// the mice were grabbed.
#include "platform/input_filter/stroke_source.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QWaitCondition>

namespace rvl {

class SimulatedStrokeSource : public StrokeSource {
public:
    void addDevice(int device, const QString& hardwareId);
    // Queues a stroke for receive().
    void push(const Stroke& stroke);
    // No strokes after the queued ones: receive() answers false once they are
    // served (the driver stopped delivering). Until then it waits for more.
    void finish();

    bool receive(Stroke* stroke) override;
    QString hardwareId(int device) override;
    void send(const Stroke& stroke) override;
    void setMouseGrab(bool grab) override;
    void close() override;

    QList<Stroke> sent() const;
    bool mouseGrabbed() const;
    bool closed() const;
    // Strokes received so far.
    int served() const;

private:
    mutable QMutex mutex_;  // guards every member below
    QWaitCondition queued_;
    QMap<int, QString> hardwareIds_;
    QList<Stroke> queue_;
    QList<Stroke> sent_;
    bool finished_ = false;
    bool closed_ = false;
    bool grabbed_ = false;
    int served_ = 0;
};

// Strokes as a test writes them.
Stroke keyStroke(int device, quint16 code, quint16 state);
Stroke mouseStroke(int device, quint16 state);

}  // namespace rvl

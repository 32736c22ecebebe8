#include "platform/input_filter/simulated_stroke_source.h"

#include <QMutexLocker>

namespace rvl {

void SimulatedStrokeSource::addDevice(int device, const QString& hardwareId)
{
    QMutexLocker lock(&mutex_);
    hardwareIds_.insert(device, hardwareId);
}

void SimulatedStrokeSource::push(const Stroke& stroke)
{
    QMutexLocker lock(&mutex_);
    queue_.append(stroke);
    queued_.wakeAll();
}

void SimulatedStrokeSource::finish()
{
    QMutexLocker lock(&mutex_);
    finished_ = true;
    queued_.wakeAll();
}

bool SimulatedStrokeSource::receive(Stroke* stroke)
{
    QMutexLocker lock(&mutex_);
    while (!closed_ && queue_.isEmpty() && !finished_)
        queued_.wait(&mutex_);
    if (closed_ || queue_.isEmpty())
        return false;
    *stroke = queue_.takeFirst();
    ++served_;
    return true;
}

QString SimulatedStrokeSource::hardwareId(int device)
{
    QMutexLocker lock(&mutex_);
    return hardwareIds_.value(device);
}

void SimulatedStrokeSource::send(const Stroke& stroke)
{
    QMutexLocker lock(&mutex_);
    sent_.append(stroke);
}

void SimulatedStrokeSource::setMouseGrab(bool grab)
{
    QMutexLocker lock(&mutex_);
    grabbed_ = grab && !closed_;
}

void SimulatedStrokeSource::close()
{
    QMutexLocker lock(&mutex_);
    closed_ = true;
    grabbed_ = false;
    queued_.wakeAll();
}

QList<Stroke> SimulatedStrokeSource::sent() const
{
    QMutexLocker lock(&mutex_);
    return sent_;
}

bool SimulatedStrokeSource::mouseGrabbed() const
{
    QMutexLocker lock(&mutex_);
    return grabbed_;
}

bool SimulatedStrokeSource::closed() const
{
    QMutexLocker lock(&mutex_);
    return closed_;
}

int SimulatedStrokeSource::served() const
{
    QMutexLocker lock(&mutex_);
    return served_;
}

Stroke keyStroke(int device, quint16 code, quint16 state)
{
    Stroke stroke;
    stroke.kind = Stroke::Keyboard;
    stroke.device = device;
    stroke.key.code = code;
    stroke.key.state = state;
    return stroke;
}

Stroke mouseStroke(int device, quint16 state)
{
    Stroke stroke;
    stroke.kind = Stroke::Mouse;
    stroke.device = device;
    stroke.mouse.state = state;
    return stroke;
}

}  // namespace rvl

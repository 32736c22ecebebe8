// Linked into every test program of the ThreadSanitizer tree only.
//
// Qt's libraries are not instrumented, and Qt's locks do not go through the
// C library's thread calls that the sanitizer watches: a QMutex waits on a
// futex of its own, a pool task or a queued call changes threads inside Qt.
// Without help the sanitizer sees none of these orderings and reports every
// pair of accesses a QMutex guards as a race. The program's calls into them
// go through the dynamic linker, so the test program defines the same
// functions: each tells the sanitizer what the call means (a lock taken, a
// lock given up, a hand-over to another thread) and calls Qt's own. Locks
// are told only for the calls of the test program itself: the program's
// code is what the tree checks, and Qt's own uses of its locks (Qt WebEngine
// calls them from its threads too) are Qt's.
#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The sanitizer's own annotations for accesses it is not to check.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);

namespace {

template <typename F>
F qtOwn(const char* symbol)
{
    const auto f = reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
    if (!f) {
        std::fprintf(stderr, "qt_sync_annotations: Qt lacks %s\n", symbol);
        std::abort();
    }
    return f;
}

// Every pool task's end is ordered before a wait for the pool's tasks ends.
char poolTasksDone;

// The read-write locks this thread holds, and how: unlock() does not say.
thread_local std::vector<std::pair<const void*, bool>> heldReadWriteLocks;

void noteReadWrite(const void* lock, bool write) { heldReadWriteLocks.emplace_back(lock, write); }
bool forgetReadWrite(const void* lock)
{
    for (auto it = heldReadWriteLocks.rbegin(); it != heldReadWriteLocks.rend(); ++it) {
        if (it->first == lock) {
            const bool write = it->second;
            heldReadWriteLocks.erase(std::next(it).base());
            return write;
        }
    }
    return true;
}

// Whether the call came from the test program (the program's code is
// linked into it), not from one of Qt's libraries.
bool fromProgram(const void* caller)
{
    static const void* program = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<const void*>(&fromProgram), &info);
        return info.dli_fbase;
    }();
    Dl_info info{};
    return dladdr(caller, &info) && info.dli_fbase == program;
}

unsigned reentrance(const QMutex* mutex) { return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0; }

// A condition's wait gives the mutex up while it lasts and takes it again
// before it returns.
template <typename Wait>
bool waitWithout(QMutex* mutex, Wait wait)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait();
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

}  // namespace

// ---- QMutex ----------------------------------------------------------------

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this);
    __tsan_mutex_pre_lock(this, reentrance(this));
    own(this);
    __tsan_mutex_post_lock(this, reentrance(this), 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this, timeout);
    const unsigned flags = __tsan_mutex_try_lock | reentrance(this);
    __tsan_mutex_pre_lock(this, flags);
    const bool locked = own(this, timeout);
    __tsan_mutex_post_lock(this, locked ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this);
    __tsan_mutex_pre_unlock(this, 0);
    own(this);
    __tsan_mutex_post_unlock(this, 0);
}

QMutex::~QMutex()
{
    static const auto own = qtOwn<void (*)(QMutex*)>("_ZN6QMutexD2Ev");
    __tsan_mutex_destroy(this, 0);
    own(this);
}

// ---- QWaitCondition: the mutex is given up while waiting ----------------------

bool QWaitCondition::wait(QMutex* mutex, unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this, mutex, time);
    return waitWithout(mutex, [&] { return own(this, mutex, time); });
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline)
{
    static const auto own =
        qtOwn<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this, mutex, deadline);
    return waitWithout(mutex, [&] { return own(this, mutex, deadline); });
}

// ---- QReadWriteLock ---------------------------------------------------------

void QReadWriteLock::lockForRead()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock11lockForReadEv");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this);
    __tsan_mutex_pre_lock(this, __tsan_mutex_read_lock);
    own(this);
    __tsan_mutex_post_lock(this, __tsan_mutex_read_lock, 0);
    noteReadWrite(this, false);
}

void QReadWriteLock::lockForWrite()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock12lockForWriteEv");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this);
    __tsan_mutex_pre_lock(this, 0);
    own(this);
    __tsan_mutex_post_lock(this, 0, 0);
    noteReadWrite(this, true);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this, timeout);
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_read_lock);
    const bool locked = own(this, timeout);
    __tsan_mutex_post_lock(this, locked ? __tsan_mutex_try_read_lock : __tsan_mutex_try_read_lock_failed, 0);
    if (locked)
        noteReadWrite(this, false);
    return locked;
}

bool QReadWriteLock::tryLockForRead() { return tryLockForRead(0); }

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock*, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this, timeout);
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = own(this, timeout);
    __tsan_mutex_post_lock(this, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    if (locked)
        noteReadWrite(this, true);
    return locked;
}

bool QReadWriteLock::tryLockForWrite() { return tryLockForWrite(0); }

void QReadWriteLock::unlock()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock*)>("_ZN14QReadWriteLock6unlockEv");
    if (!fromProgram(__builtin_return_address(0)))
        return own(this);
    const unsigned flags = forgetReadWrite(this) ? 0 : __tsan_mutex_read_lock;
    __tsan_mutex_pre_unlock(this, flags);
    own(this);
    __tsan_mutex_post_unlock(this, flags);
}

// ---- hand-overs to other threads -------------------------------------------------

// A pool task (QtConcurrent::run): what the starting thread wrote before the
// start is seen by the task, which asks whether it was cancelled first.
void QFutureInterfaceBase::reportStarted()
{
    static const auto own = qtOwn<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase13reportStartedEv");
    own(this);
    __tsan_release(this);
}

bool QFutureInterfaceBase::isCanceled() const
{
    static const auto own = qtOwn<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    __tsan_acquire(const_cast<QFutureInterfaceBase*>(this));
    return own(this);
}

void QFutureInterfaceBase::reportFinished()
{
    static const auto own = qtOwn<void (*)(QFutureInterfaceBase*)>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    __tsan_release(this);
    __tsan_release(&poolTasksDone);
    own(this);
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto own = qtOwn<bool (*)(QThreadPool*, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = own(this, msecs);
    if (done)
        __tsan_acquire(&poolTasksDone);
    return done;
}

// Posted events and queued calls: what the posting thread wrote before is
// seen by the receiver when the event arrives.
void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto own =
        qtOwn<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(receiver);
    own(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto own = qtOwn<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(object);
    QThread* const receiving = object->thread();
    const bool handedOver = type == Qt::QueuedConnection || type == Qt::BlockingQueuedConnection ||
                            (type == Qt::AutoConnection && receiving != QThread::currentThread());
    if (!handedOver)
        return own(object, slot, type, ret);
    // Handed over, the call runs on the receiving thread; here Qt only posts
    // it and lets go of it. Whichever of the two threads lets go of it last
    // deletes it, in an order that lies in its reference count, which the
    // receiving thread drops inside Qt: what Qt does with the call here is
    // not watched.
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    const bool invoked = own(object, slot, type, ret);
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    // A blocking call returns once the receiving thread has run it (its end
    // is released there, see event()).
    if (type == Qt::BlockingQueuedConnection)
        __tsan_acquire(receiving);
    return invoked;
}

// Only objects of the program's own classes come here: a plain QObject's
// table of virtual functions lies inside Qt and calls Qt's event() directly,
// so a test hands work to another thread through an object of its own class.
bool QObject::event(QEvent* event)
{
    static const auto own = qtOwn<bool (*)(QObject*, QEvent*)>("_ZN7QObject5eventEP6QEvent");
    __tsan_acquire(this);
    const bool handled = own(this, event);
    // What the handler did (a deferred delete among it: this may be gone) is
    // seen by whoever waits for the thread to finish.
    __tsan_release(QThread::currentThread());
    return handled;
}

// ---- a thread's end --------------------------------------------------------------

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = own(this, deadline);
    if (finished)
        __tsan_acquire(this);
    return finished;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool finished = own(this, time);
    if (finished)
        __tsan_acquire(this);
    return finished;
}

/*
 * Shares one inotify descriptor among all the owners of a thread and turns its events into handler
 * calls. add() makes the thread's instance on first use and registers a watch; the notifier then
 * runs readEvents() from that thread's event loop, which gathers a batch and calls each affected
 * handler once. remove() drops a watch and, with the last one, the instance. Outside Linux add()
 * returns false and remove() does nothing.
 */
#include "device_watch.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#endif

namespace korva::DeviceWatch {

#ifdef Q_OS_LINUX
namespace {

// One thread's instance and the devices it watches, by watch descriptor.
struct Instance {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    QHash<QObject *, int> watchOf;
    QHash<int, Handler> handlerOf;
    bool dispatching = false; // in readEvents(), which closes it when its last owner went meanwhile
};

// The notifier goes before its descriptor is closed, so that it never watches a closed or reused
// number.
void closeInstance(Instance *instance)
{
    delete instance->notifier;
    ::close(instance->fd);
    delete instance;
}

// Guards the table alone. An Instance is found by its own thread's key, so its fields are used
// without the lock.
QMutex instancesLock;
QHash<QThread *, Instance *> instances;

Instance *instanceOfThisThread()
{
    const QMutexLocker lock(&instancesLock);
    return instances.value(QThread::currentThread());
}

void readEvents(Instance *instance)
{
    // Aligned because events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[4096];
    // An open and a close in one batch make a single call with true; two opens make a single call
    // with false.
    QHash<int, bool> closedAt; // every watch with events: whether one was a close
    bool lost = false;
    for (;;) {
        const ssize_t n = ::read(instance->fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                lost = true;
            else if (event->mask & (IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                closedAt[event->wd] = closedAt.value(event->wd) || (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE));
            // Events vary in size: len counts the name bytes that follow the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Every owner hears of lost events, as of a close.
    const QList<int> watches = lost ? instance->handlerOf.keys() : closedAt.keys();
    instance->dispatching = true;
    for (const int watch : watches) {
        // A handler may stop its own watch or another's: look each one up anew.
        const auto handler = instance->handlerOf.constFind(watch);
        if (handler == instance->handlerOf.constEnd())
            continue;
        // Called through a copy, since a handler that removes its own watch destroys the stored
        // function while it runs.
        const Handler call = *handler;
        call(lost || closedAt.value(watch));
    }
    instance->dispatching = false;
    // A handler removed the last owner, which took the instance out of the table but left it open
    // for this loop.
    if (instance->watchOf.isEmpty() && instanceOfThisThread() != instance)
        closeInstance(instance);
}

} // namespace

bool add(QObject *owner, const char *device, Handler handler)
{
    Instance *instance = instanceOfThisThread();
    if (!instance) {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0)
            return false;
        instance = new Instance;
        instance->fd = fd;
        instance->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(instance->notifier, &QSocketNotifier::activated, instance->notifier,
                         [instance] { readEvents(instance); });
        const QMutexLocker lock(&instancesLock);
        instances.insert(QThread::currentThread(), instance);
    }
    // The descriptor returned here is the key under which readEvents() finds the handler.
    const int watch = ::inotify_add_watch(instance->fd, device, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    if (watch < 0) {
        if (instance->watchOf.isEmpty())
            remove(nullptr); // closes the instance nobody uses
        return false;
    }
    instance->watchOf.insert(owner, watch);
    instance->handlerOf.insert(watch, std::move(handler));
    return true;
}

void remove(QObject *owner)
{
    Instance *instance = instanceOfThisThread();
    if (!instance)
        return;
    if (owner && instance->watchOf.contains(owner)) {
        const int watch = instance->watchOf.take(owner);
        ::inotify_rm_watch(instance->fd, watch);
        instance->handlerOf.remove(watch);
    }
    if (!instance->watchOf.isEmpty())
        return;
    // The last owner went: the instance goes too.
    {
        const QMutexLocker lock(&instancesLock);
        // Out of the table first: an add() from a handler still running then makes a new instance
        // instead of reviving this one.
        instances.remove(QThread::currentThread());
    }
    if (!instance->dispatching)
        closeInstance(instance);
}

#else

bool add(QObject *, const char *, Handler)
{
    return false;
}

void remove(QObject *) {}

#endif

} // namespace korva::DeviceWatch

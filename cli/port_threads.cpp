/*
 * An open runs as a pool task, which leaves its outcome in m_results under m_mutex and queues
 * deliver() to call back on the object's own thread. A close goes the other way: the port moves to
 * a closing thread, where a posted call closes and deletes it. m_closers and m_nextCloser have no
 * lock, so close() belongs on the object's thread.
 */
#include "port_threads.h"

#include "port_access.h"

#include "error.h"

#include <QMutexLocker>

namespace korva::cli {

// A count below 1 becomes 1; with zero, close() would start no closer and then divide by zero.
PortThreads::PortThreads(int threads, QObject *parent)
    : QObject(parent)
    , m_threads(std::max(threads, 1))
{
    m_opening.setMaxThreadCount(m_threads);
}

PortThreads::~PortThreads()
{
    // Tasks use this object and its list, so they must all have ended before the list is emptied
    // for good.
    m_opening.waitForDone();
    {
        // Whoever asked is gone, or would be called from a destructor: the
        // ports left are closed here.
        const QMutexLocker lock(&m_mutex);
        for (const Result &result : m_results)
            delete result.port;
        m_results.clear();
    }
    for (Closer &closer : m_closers) {
        // Returns once the closes handed to this thread before it are done.
        QMetaObject::invokeMethod(closer.worker, [] {}, Qt::BlockingQueuedConnection);
        closer.worker->deleteLater();
        closer.thread->quit();
        closer.thread->wait();
    }
}

void PortThreads::open(const QString &portName, QObject *context, Opened done)
{
    QThread *const home = thread();
    auto task = [this, home, portName, context = QPointer<QObject>(context), done = std::move(done)]() mutable {
        Result result{std::move(context), std::move(done), nullptr, {}};
        try {
            std::unique_ptr<Port> port = openPort(portName);
            // Made and opened here; used, and closed, where it was asked for.
            port->moveToThread(home);
            result.port = port.release();
        } catch (const Error &error) {
            result.error = error.message();
        }
        {
            const QMutexLocker lock(&m_mutex);
            m_results.push_back(std::move(result));
        }
        // One deliver() may take several results; the calls queued for the others then find an
        // empty list.
        QMetaObject::invokeMethod(this, &PortThreads::deliver, Qt::QueuedConnection);
    };
    m_opening.start(std::move(task));
}

void PortThreads::deliver()
{
    std::vector<Result> ready;
    {
        const QMutexLocker lock(&m_mutex);
        // Swapping lets the callbacks run without the lock, so tasks can add results meanwhile.
        ready.swap(m_results);
    }
    for (Result &result : ready) {
        std::unique_ptr<Port> port(result.port);
        if (result.context)
            result.done(std::move(port), result.error);
    }
}

void PortThreads::close(std::unique_ptr<Port> port)
{
    if (!port)
        return;
    if (m_closers.size() < std::size_t(m_threads)) {
        Closer closer{std::make_unique<QThread>(), new QObject};
        closer.worker->moveToThread(closer.thread.get());
        closer.thread->start();
        m_closers.push_back(std::move(closer));
    }
    // With three threads, closes 1 to 3 each start and use a new one; the fourth has index 3 % 3 =
    // 0 and returns to the first.
    const Closer &closer = m_closers.at(m_nextCloser++ % m_closers.size());
    Port *const closing = port.release();
    // The move comes before the post, because Qt lets an object be moved only from the thread it
    // lives in.
    closing->moveToThread(closer.thread.get());
    QMetaObject::invokeMethod(closer.worker, [closing] {
        closing->Close();
        delete closing;
    }, Qt::QueuedConnection);
}

} // namespace korva::cli

#include "moc_port_threads.cpp"

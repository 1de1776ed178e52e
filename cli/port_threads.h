#pragma once

#include "port.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

namespace korva::cli {

// Opens and closes ports on a few threads of their own, so that what an open
// or a close waits for (a serial port's lock file written through to the disk
// and removed again, the line's settings, a connection to a device server)
// holds up neither the other ports nor the modules already open.
//
// An opened port comes back to the thread that asked, owned by it, open or
// with the reason why not, through a callback that runs there as soon as that
// port is done. A port that comes back after the one who asked for it is gone
// is closed. The destructor waits for the opens and closes under way, so no
// port is left open (and no lock file behind) on the way out.
class PortThreads : public QObject
{
    Q_OBJECT
public:
    // The callback's arguments: the open port, or none and the error message.
    using Opened = std::function<void(std::unique_ptr<Port> port, const QString &error)>;

    // At most threads opens, and as many closes, at a time.
    explicit PortThreads(int threads, QObject *parent = nullptr);
    ~PortThreads() override;

    // Opens portName (see openPort); done runs on this object's thread, unless
    // context is gone by then.
    void open(const QString &portName, QObject *context, Opened done);
    // Closes a port of this object's thread, and deletes it, on one of the
    // closing threads.
    void close(std::unique_ptr<Port> port);

private:
    struct Result {
        QPointer<QObject> context;
        Opened done;
        Port *port = nullptr; // open, owned here until handed over
        QString error;
    };
    // Hands over the ports opened so far.
    void deliver();

    QThreadPool m_opening;
    QMutex m_mutex;
    std::vector<Result> m_results; // guarded by m_mutex

    // The closing threads, each with an object living there to run the
    // closes, taken in turn; started at the first close.
    struct Closer {
        std::unique_ptr<QThread> thread;
        QObject *worker = nullptr;
    };
    std::vector<Closer> m_closers;
    std::size_t m_nextCloser = 0;
    int m_threads = 1;
};

} // namespace korva::cli

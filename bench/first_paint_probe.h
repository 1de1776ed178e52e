#pragma once

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <time.h>

// Watches a start-up: prints "shown <mapped-ns> <painted-ns> <resident-KiB>"
// once the window's first paint is done (the first event-loop turn after the
// first paint event of any of its widgets: the whole window is painted and
// sent to the display within that turn), then
// quits. mapped is the window's first expose; times are CLOCK_MONOTONIC, so a
// parent process can subtract its spawn time. With KORVA_PROBE_SMAPS set, the
// process's memory map is copied to that file then.
class FirstPaintProbe : public QObject
{
public:
    static long long nowNs()
    {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
    }

    static long long residentKiB()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_mappedNs == 0) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed())
                m_mappedNs = nowNs();
        } else if (event->type() == QEvent::Paint && !m_painted) {
            if (qobject_cast<QWidget *>(watched)) {
                m_painted = true;
                QTimer::singleShot(0, this, [this] {
                    const long long painted = nowNs();
                    // For a closer look: where the resident memory lies.
                    const QString smaps = qEnvironmentVariable("KORVA_PROBE_SMAPS");
                    if (!smaps.isEmpty()) {
                        QFile from(QStringLiteral("/proc/self/smaps"));
                        QFile to(smaps);
                        if (from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly))
                            to.write(from.readAll());
                    }
                    std::printf("shown %lld %lld %lld\n", m_mappedNs ? m_mappedNs : painted, painted, residentKiB());
                    std::fflush(stdout);
                    QApplication::quit();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long m_mappedNs = 0;
    bool m_painted = false;
};

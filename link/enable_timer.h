#pragma once

#include <QObject>
#include <QTimer>

namespace korva {

// A timer switched by an Enabled flag. Enabling a timer that already runs
// keeps its first expiry (a plain QTimer::start would restart it); disabling
// stops it. Precise timing, one-shot or periodic.
class EnableTimer : public QObject
{
    Q_OBJECT
public:
    EnableTimer(int intervalMs, bool singleShot, QObject *parent = nullptr)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        m_timer.setSingleShot(singleShot);
        connect(&m_timer, &QTimer::timeout, this, &EnableTimer::timeout);
    }

    void setEnabled(bool enabled)
    {
        if (!enabled)
            m_timer.stop();
        else if (!m_timer.isActive())
            m_timer.start();
    }
    bool isEnabled() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void timeout();

private:
    QTimer m_timer;
};

} // namespace korva

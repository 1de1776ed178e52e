#pragma once

#include <QObject>

class QSocketNotifier;

namespace korva::cli {

// Ctrl-C (SIGINT) and SIGTERM while modules are being worked on. The first
// signal is only noted by its handler and told through stopRequested() from
// the event loop, so that every module can finish the section in flight; a
// second one ends the process at once with 128 + its number. The handlers
// stay in place once installed.
class StopSignals : public QObject
{
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // The first signal received since the start, or 0.
    static int received();
    // "SIGINT", "SIGTERM".
    static QString name(int signalNumber);

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace korva::cli

#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QWidget;

// The last check's result, kept in the "Check" group's free line below
// "Verify after Send" until the next one ("10:42:05 Compare: 2 differ"), and
// in its place a busy bar while a send of all sections or a read of the
// module runs. Neither moves or covers another control.
class CheckResult : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRecheckMs = 200;

    // busy() says whether a send-all or a read runs now.
    CheckResult(QWidget *group, std::function<bool()> busy);

    // "Compare: 2 differ", stamped with the time.
    void show(const QString &what, const QDateTime &when = QDateTime::currentDateTime());
    QString text() const;
    bool showsBusy() const;

    // Looks at busy() again; call after anything that may start or end a run.
    void refresh();
    // The same, once the events under way have run.
    void refreshSoon();

private:
    std::function<bool()> m_busy;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QTimer m_recheck;
};

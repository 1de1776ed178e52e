/*
 * Shows either the last result or a busy bar in the same place, as the busy function given to the
 * constructor answers. refresh() asks it and swaps the two widgets; a timer repeats the question
 * for as long as the answer is yes.
 */
#include "check_result.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace {

// The line below "Verify after Send", inside the group's frame.
const QRect kLine(8, 95, 201, 18);

} // namespace

CheckResult::CheckResult(QWidget *group, std::function<bool()> busy)
    : QObject(group)
    , m_busy(std::move(busy))
    , m_label(new QLabel(group))
    , m_bar(new QProgressBar(group))
{
    m_label->setObjectName(QStringLiteral("CheckResult"));
    m_label->setGeometry(kLine);
    m_label->setFont(group->font());
    m_label->setAccessibleName(QStringLiteral("Last check"));
    m_bar->setObjectName(QStringLiteral("CheckBusy"));
    m_bar->setGeometry(kLine);
    m_bar->setRange(0, 0); // no end known: a busy bar
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("Module busy"));
    m_bar->hide();
    m_recheck.setInterval(kRecheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &CheckResult::refresh);
}

void CheckResult::show(const QString &what, const QDateTime &when)
{
    const QString text = QStringLiteral("%1 %2").arg(when.toString(QStringLiteral("HH:mm:ss")), what);
    m_label->setText(text);
    m_label->setToolTip(text);
}

QString CheckResult::text() const { return m_label->text(); }

// Asks for the bar's own hidden flag: isVisible() would also be false whenever the window itself
// is not shown.
bool CheckResult::showsBusy() const { return !m_bar->isHidden(); }

// The timer is started only when it is not running, as a new start on each call would push the
// next look back. The first look that finds nothing busy stops it.
void CheckResult::refresh()
{
    const bool busy = m_busy();
    m_bar->setHidden(!busy);
    m_label->setHidden(busy);
    // While busy, look again now and then: a run may end without a word.
    if (busy && !m_recheck.isActive())
        m_recheck.start();
    else if (!busy)
        m_recheck.stop();
}

// Queued, so a caller may use it in the middle of a change, before its busy state is final.
void CheckResult::refreshSoon() { QMetaObject::invokeMethod(this, &CheckResult::refresh, Qt::QueuedConnection); }

#include "moc_check_result.cpp"

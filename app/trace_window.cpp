/*
 * Lines travel in two stages: add() formats an event into UTF-8 lines and queues them in
 * m_pending, and flush() moves the queue into the text view. The one-shot timer m_batch triggers
 * flush() once the view exists; before that, the first showEvent() builds the view and hands it
 * what has gathered. A line is therefore in the queue or in the view, not both, and text() and
 * lineCount() join the two, so copying and saving work whether or not the window was ever opened.
 */
#include "trace_window.h"

#include "error.h"
#include "guarded.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TraceWindow::TraceWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TraceWindow"));
    setWindowTitle(QStringLiteral("KORVA 410 - Trace"));
    resize(900, 420);
    // One shot per batch: add() arms the timer when there is something to move, so an idle trace
    // causes no wake-ups.
    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &TraceWindow::flush);
}

// Built when first shown: a trace nobody looks at costs the program's start
// no text view and no fixed-pitch font.
void TraceWindow::build()
{
    // Runs at each show; a view that already exists keeps its lines.
    if (m_view)
        return;
    m_view = new QPlainTextEdit(this);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_save = new QPushButton(QStringLiteral("Save as"), this);
    m_view->setObjectName(QStringLiteral("TraceView"));
    m_view->setAccessibleName(QStringLiteral("Trace"));
    m_view->setAccessibleDescription(QStringLiteral("Every exchange with the module, the newest last"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view drops its own oldest lines past this limit, one text block being one line, so
    // flush() needs no trimming.
    m_view->setMaximumBlockCount(kMaxLines);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_copy->setObjectName(QStringLiteral("TraceCopy"));
    m_save->setObjectName(QStringLiteral("TraceSaveAs"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    connect(m_copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    // saveTo() raises korva::Error, and an exception must not escape through Qt's signal delivery,
    // hence guarded().
    connect(m_save, &QPushButton::clicked, this, [this] { guarded([this] { saveAs(); }); });
}

void TraceWindow::showEvent(QShowEvent *event)
{
    build();
    // Needed here because add() does not start the timer while there is no view; lines gathered
    // until the first show would otherwise wait for the next event.
    flush();
    QWidget::showEvent(event);
    // The view has its size only once laid out: scroll then.
    scrollToEnd();
    // The queued call runs after the show event has been dealt with, when the scroll bar's range
    // fits the final size.
    QMetaObject::invokeMethod(this, &TraceWindow::scrollToEnd, Qt::QueuedConnection);
}

void TraceWindow::scrollToEnd()
{
    if (!m_view)
        return;
    m_view->moveCursor(QTextCursor::End);
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
}

void TraceWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier goes on to the base class like any other key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The queue is trimmed above 25,000 lines (20,000 plus a quarter): at 25,001 the oldest 5,001 go
// and 20,000 stay. Between trims it may thus hold more than kMaxLines, which its readers must
// allow for.
void TraceWindow::add(const korva::TraceEvent &event)
{
    // Kept as UTF-8 until the view takes them: a trace that is never opened
    // holds up to kMaxLines lines for the whole session.
    for (const QString &line : m_format.lines(event)) {
        QByteArray bytes = line.toUtf8();
        bytes.squeeze(); // the conversion reserves room for three bytes a character
        m_pending.push_back(std::move(bytes));
    }
    // The oldest go in batches, not one by one: a flood of bytes while the
    // window is closed would otherwise move the whole list for every line.
    if (m_pending.size() > kMaxLines + kMaxLines / 4)
        m_pending.erase(m_pending.begin(), m_pending.end() - kMaxLines);
    // A running timer is not restarted; otherwise a steady stream of events closer together than
    // kBatchMs would put off the flush without end.
    if (m_view && !m_batch.isActive())
        m_batch.start();
}

QStringList TraceWindow::pendingLines() const
{
    // Skips what the queue holds beyond the limit: with 22,000 waiting, reading starts at index
    // 2,000. The queue itself is left unchanged.
    const qsizetype first = std::max<qsizetype>(0, m_pending.size() - kMaxLines);
    QStringList lines;
    lines.reserve(m_pending.size() - first);
    for (qsizetype i = first; i < m_pending.size(); ++i)
        lines << QString::fromUtf8(m_pending.at(i));
    return lines;
}

void TraceWindow::flush()
{
    // Without a view the lines stay queued. An empty queue must stop here too, as appending an
    // empty string would add a blank line.
    if (!m_view || m_pending.isEmpty())
        return;
    const QStringList lines = pendingLines();
    m_pending.clear();
    // One append for the whole batch; the line feeds split it into blocks again.
    m_view->appendPlainText(lines.join(QLatin1Char('\n')));
}

QString TraceWindow::text() const
{
    QStringList lines;
    // An empty document still has one block, which would come out as a blank first line.
    if (m_view && !m_view->document()->isEmpty()) {
        for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
    }
    // The waiting lines are newer than those in the view, so they go last. A full view plus 50
    // waiting makes 20,050, and the 50 oldest are cut below.
    lines += pendingLines();
    if (lines.size() > kMaxLines)
        lines.erase(lines.begin(), lines.end() - kMaxLines);
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int TraceWindow::lineCount() const
{
    // Counts without converting any text; the cap makes the result agree with the number of lines
    // in text().
    qsizetype lines = m_pending.size();
    if (m_view && !m_view->document()->isEmpty())
        lines += m_view->document()->blockCount();
    return int(std::min<qsizetype>(lines, kMaxLines));
}

void TraceWindow::saveTo(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw korva::Error(QStringLiteral("Cannot save the trace to %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = text().toUtf8();
    // write() may only fill QFile's buffer, so a full disk can show up as late as flush();
    // checking both lets the error reach the user.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw korva::Error(QStringLiteral("Cannot save the trace to %1: %2").arg(path, file.errorString()));
}

void TraceWindow::copyToClipboard() const { QApplication::clipboard()->setText(text()); }

void TraceWindow::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the trace"), QStringLiteral("trace.txt"),
                                                      QStringLiteral("Text files (*.txt);;All files (*)"));
    // The path is empty when the user cancels the dialog.
    if (!path.isEmpty())
        saveTo(path);
}

#include "moc_trace_window.cpp"

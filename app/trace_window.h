#pragma once

#include "trace_text.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The trace of every exchange with the module, in a window of its own that
// may stay open beside the main window. It collects from the start of the
// program whether it is shown or not, keeps at most kMaxLines lines (the
// oldest go first), and adds new lines in batches so that a busy line costs
// the main window's timers nothing measurable. Until it is first shown it
// only keeps the lines; its view is built then. "Copy" puts the kept lines on
// the clipboard; "Save as" writes them to a plain text file. It opens scrolled
// to its last line, and Escape closes it.
class TraceWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 20000;
    static constexpr int kBatchMs = 100;

    explicit TraceWindow(QWidget *parent = nullptr);

    void add(const korva::TraceEvent &event);

    // The kept lines, as "Copy" and "Save as" give them; lines still waiting
    // for the next batch included.
    QString text() const;
    int lineCount() const;

    // Writes text() to path; raises korva::Error when it cannot.
    void saveTo(const QString &path) const;

    void copyToClipboard() const;
    void saveAs();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void flush();
    void scrollToEnd();
    QStringList pendingLines() const;

    korva::TraceText m_format;
    QList<QByteArray> m_pending;
    QTimer m_batch;
    QPlainTextEdit *m_view = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
};

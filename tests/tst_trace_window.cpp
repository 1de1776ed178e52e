/*
 * Fills a trace window with events and checks that its kept text, its view, the clipboard and a
 * saved file agree. The window collects lines from the start but has no view until it is first
 * shown; after that, new lines reach the view later, through the event loop. Checks on the kept
 * lines can therefore follow an add directly, while checks on the view have to retry. The other
 * tests cover scrolling, closing by Escape and the limit on kept lines.
 */
#include "error.h"
#include "trace_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;

namespace {

TraceEvent traced(TraceEvent::Kind kind, const QByteArray &bytes, qint64 ms = 0)
{
    TraceEvent e;
    e.kind = kind;
    e.time = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)).addMSecs(ms);
    e.elapsedNs = ms * 1'000'000;
    e.bytes = bytes;
    e.operation = Operation::LoadAll;
    return e;
}

} // namespace

class TestTraceWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lines are kept before the window was ever shown (it has no view yet),
    // shown when it opens and reach it in batches after; what is kept is
    // what Copy and Save as give.
    void collectsCopiesAndSaves()
    {
        TraceWindow window;
        QCOMPARE(window.text(), QString());
        window.add(traced(TraceEvent::Kind::Command, "#"));
        window.add(traced(TraceEvent::Kind::Reply, QByteArray(20, 'A'), 40));
        // The 20 reply bytes take two rows, 16 and 4.
        QCOMPARE(window.lineCount(), 3); // command, two reply rows
        QVERIFY(!window.findChild<QPlainTextEdit *>());
        window.show();
        auto *view = window.findChild<QPlainTextEdit *>(QStringLiteral("TraceView"));
        QVERIFY(view);
        // Checked without a retry: showing the window must put the lines kept so far into the view
        // at once.
        QCOMPARE(view->document()->blockCount(), 3);
        window.add(traced(TraceEvent::Kind::WindowClosed, QByteArray(20, 'A'), 200));
        QCOMPARE(window.lineCount(), 4);
        QTRY_COMPARE(view->document()->blockCount(), 4);
        const QString text = window.text();
        QVERIFY(text.startsWith(QStringLiteral("14:07:09.000  ->  23")));
        QVERIFY(text.contains(QStringLiteral("load all: reply, 20 bytes")));
        QVERIFY(text.endsWith(QStringLiteral("load all: window closed 200 ms after the command, 20 bytes: done\n")));

        window.copyToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), text);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.txt"));
        window.saveTo(path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(QString::fromUtf8(saved.readAll()), text);

        QVERIFY_THROWS_EXCEPTION(Error, window.saveTo(dir.filePath(QStringLiteral("no/such/folder/trace.txt"))));
    }

    // A long day at the module: only the newest lines are kept.
    // Opened, the last line is in sight; opened again after more came, too.
    // Escape closes the window.
    void opensAtTheLastLineAndClosesOnEscape()
    {
        TraceWindow window;
        // Each stray event gives one line, and 300 are more than the view can show, so there is
        // something to scroll.
        for (int i = 0; i < 300; ++i)
            window.add(traced(TraceEvent::Kind::Stray, "\x01", i));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *view = window.findChild<QPlainTextEdit *>(QStringLiteral("TraceView"));
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The key goes to the widget that has the focus, as it would from the keyboard, so Escape
        // has to close the window from there too.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());

        // Scrolled to the top while hidden, so that ending at the bottom again proves that showing
        // the window scrolls.
        bar->setValue(0);
        for (int i = 0; i < 300; ++i)
            window.add(traced(TraceEvent::Kind::Stray, "\x02", 300 + i));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(view->document()->blockCount(), 600);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void keepsAtMostTheCap()
    {
        TraceWindow window;
        // With 250 events above the limit, the oldest 250 lines must be gone by the end.
        const int events = TraceWindow::kMaxLines + 250;
        for (int i = 0; i < events; ++i)
            window.add(traced(TraceEvent::Kind::Stray, QByteArray(1, char(i & 0x7F)), i));
        QCOMPARE(window.lineCount(), TraceWindow::kMaxLines);
        window.show();
        auto *view = window.findChild<QPlainTextEdit *>(QStringLiteral("TraceView"));
        QTRY_VERIFY(view->document()->blockCount() > 1);
        for (int i = 0; i < 300; ++i)
            window.add(traced(TraceEvent::Kind::Stray, "\x01", events + i));
        // The view has to drop old lines as well when batches arrive: it is full before these 300
        // events and must still hold just the limit after them.
        QTRY_COMPARE(view->document()->blockCount(), TraceWindow::kMaxLines);
        QCOMPARE(window.lineCount(), TraceWindow::kMaxLines);
        // The newest line is the last one added.
        QVERIFY(window.text().endsWith(QStringLiteral("  <-  01") + QString(45, u' ') + QStringLiteral("  .")
                                       + QString(15, u' ') + QStringLiteral("  stray: no window open, 1 bytes dropped\n")));
    }
};

// Widgets and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestTraceWindow)
#include "tst_trace_window.moc"

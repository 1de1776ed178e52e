/*
 * Feeds hand-made trace events to the formatter and compares the lines it returns, down to the
 * column padding. One TraceText object serves a whole sequence, because it remembers when the
 * window opened and counts the close from there. The order of the calls in a test is therefore
 * part of what is tested.
 */
#include "trace_text.h"

#include <QTest>

using namespace korva;

namespace {

// The expected time stamps are this time plus the event's offset: 412 ms and 30 ms give
// 14:07:09.442.
const QDateTime kStart(QDate(2026, 3, 5), QTime(14, 7, 9, 412));

TraceEvent traced(TraceEvent::Kind kind, qint64 ms, const QByteArray &bytes, Operation operation = Operation::LoadAll,
                 Outcome outcome = Outcome::Done)
{
    TraceEvent e;
    e.kind = kind;
    e.time = kStart.addMSecs(ms);
    // The clock time and the elapsed time come from the same offset, so the stamps and the
    // durations in the lines agree.
    e.elapsedNs = ms * 1'000'000;
    e.bytes = bytes;
    e.operation = operation;
    e.outcome = outcome;
    return e;
}

} // namespace

class TestTraceText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexAndPrintableColumns()
    {
        QCOMPARE(traceHex(QByteArray("\x23\x00\xff#", 4)), QStringLiteral("23 00 FF 23"));
        // The literal is split after \x7f because the a that follows would otherwise be read as
        // another hex digit. The length is given because of the zero byte inside.
        QCOMPARE(tracePrintable(QByteArray("\x23\x00\xff\x7f" "a ~", 7)), QStringLiteral("#...a ~"));
    }

    // A load-all as the session traces it: the command, the reply in two
    // chunks, the window's close.
    void loadAll()
    {
        TraceText text;
        // A full row of 16 bytes takes 47 characters in hex, so the 2 of one byte are followed by
        // 45 spaces; the printable column is filled to 16.
        QCOMPARE(text.lines(traced(TraceEvent::Kind::Command, 0, "#")),
                 QStringList{QStringLiteral("14:07:09.412  ->  23") + QString(45, u' ') + QStringLiteral("  #")
                             + QString(15, u' ') + QStringLiteral("  load all: command")});

        const QByteArray reply(464, '\x41');
        const QStringList chunk = text.lines(traced(TraceEvent::Kind::Reply, 30, reply.left(40)));
        // 40 bytes make rows of 16, 16 and 8.
        QCOMPARE(chunk.size(), 3);
        QVERIFY(chunk.at(0).startsWith(QStringLiteral("14:07:09.442  <-  41 41 ")));
        QVERIFY(chunk.at(0).endsWith(QStringLiteral("  AAAAAAAAAAAAAAAA  load all: reply, 40 bytes")));
        // Further rows are indented by 18, the width of time stamp, arrow and gaps. Eight bytes
        // take 23 characters, so 24 spaces fill the hex column and 2 more are the gap. No label
        // follows.
        QCOMPARE(chunk.at(2), QString(18, u' ') + QStringLiteral("41 41 41 41 41 41 41 41") + QString(24 + 2, u' ')
                                  + QStringLiteral("AAAAAAAA"));
        // The remaining 424 bytes fill 26 rows and half of another.
        QCOMPARE(text.lines(traced(TraceEvent::Kind::Reply, 60, reply.mid(40))).size(), 27);

        QCOMPARE(text.lines(traced(TraceEvent::Kind::WindowClosed, 200, reply)),
                 QStringList{QStringLiteral("14:07:09.612  ==  load all: window closed 200 ms after the command, "
                                            "464 bytes: done")});
    }

    // A second command while a window is open keeps the first expiry: the
    // close is counted from the first command.
    void replacedCommandKeepsTheFirstOpening()
    {
        TraceText text;
        text.lines(traced(TraceEvent::Kind::Command, 0, "$", Operation::ChannelSet));
        text.lines(traced(TraceEvent::Kind::Command, 100, "#"));
        QCOMPARE(text.lines(traced(TraceEvent::Kind::WindowClosed, 201, {}, Operation::LoadAll, Outcome::NotReady)),
                 QStringList{QStringLiteral("14:07:09.613  ==  load all: window closed 201 ms after the command, "
                                            "0 bytes: not ready")});
        // The next command opens a new window.
        text.lines(traced(TraceEvent::Kind::Command, 500, "&", Operation::AuxSet));
        const QStringList payload = text.lines(traced(TraceEvent::Kind::Payload, 700, QByteArray(40, '\0'), Operation::AuxSet));
        QCOMPARE(payload.size(), 3);
        QVERIFY(payload.at(0).endsWith(QStringLiteral("AUX set: payload, 40 bytes")));
        // The payload at 700 does not restart the count: 700 - 500, the time of the command, gives
        // 200 ms.
        QVERIFY(text.lines(traced(TraceEvent::Kind::WindowClosed, 700, "\x06", Operation::AuxSet))
                    .at(0)
                    .contains(QStringLiteral("AUX set: window closed 200 ms after the command, 1 bytes: done")));
    }

    void strayAndLineLost()
    {
        TraceText text;
        // A stray line names no operation, although the event carries the default one.
        QCOMPARE(text.lines(traced(TraceEvent::Kind::Stray, 5, "\x06\x06")),
                 QStringList{QStringLiteral("14:07:09.417  <-  06 06") + QString(42, u' ') + QStringLiteral("  ..")
                             + QString(14, u' ') + QStringLiteral("  stray: no window open, 2 bytes dropped")});
        TraceEvent lost = traced(TraceEvent::Kind::LineLost, 9, {});
        lost.text = QStringLiteral("The device went away");
        QCOMPARE(text.lines(lost), QStringList{QStringLiteral("14:07:09.421  !!  line lost: The device went away")});
    }
};

QTEST_APPLESS_MAIN(TestTraceText)
#include "tst_trace_text.moc"

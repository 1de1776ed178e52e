/*
 * Adds a trace event to a log file and reads the file back while the log is still open, then opens
 * a second log on the same path to see that both sessions are kept. A path in a folder that does
 * not exist must raise an Error from the constructor.
 */
#include "error.h"
#include "trace_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;

class TestTraceLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each event is in the file as soon as it is added, after a start line;
    // a second log on the same file appends.
    void writesAsItGoes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("trace.txt"));
        // Opens the file anew each time, so it sees only what the log has already written out.
        auto contents = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        TraceEvent command;
        command.kind = TraceEvent::Kind::Command;
        command.time = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9));
        command.bytes = "#";
        {
            TraceLog log(path);
            log.add(command);
            const QStringList lines = contents().split(QLatin1Char('\n'));
            // Two lines, each ended by a newline, split into three parts, the last one empty.
            QCOMPARE(lines.size(), 3);
            QVERIFY(lines.at(0).startsWith(QStringLiteral("-- trace started ")));
            QVERIFY(lines.at(1).startsWith(QStringLiteral("14:07:09.000  ->  23")));
            QVERIFY(lines.at(1).endsWith(QStringLiteral("load all: command")));
            QCOMPARE(lines.at(2), QString());
        }
        TraceLog again(path);
        again.add(command);
        QCOMPARE(contents().count(QStringLiteral("-- trace started ")), 2);
        QCOMPARE(contents().count(QStringLiteral("load all: command")), 2);
    }

    void unwritablePathRaises()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(Error, TraceLog(dir.filePath(QStringLiteral("missing/trace.txt"))));
    }
};

QTEST_APPLESS_MAIN(TestTraceLog)
#include "tst_trace_log.moc"

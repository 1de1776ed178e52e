/*
 * Turns a run's JobResult into the words a user reads: a table cell, a line on standard error, or
 * the shell command that undoes a partial write. resultText() and reportFailures() both append
 * failureDetails(), which in turn embeds restoreCommand(). What each says rests on the state
 * recorded for each part, not on the error text alone.
 */
#include "failure_report.h"

#include "console.h"

#include <QDir>
#include <QRegularExpression>

namespace korva::cli {

namespace {

// A word as a POSIX shell takes it: quoted when it holds anything but plain characters.
QString shellWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Inside single quotes a quote cannot be escaped, so it closes, adds an escaped quote and
    // reopens: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// True for a part written whole or in part; a part the run never listed counts as untouched. parts
// and partWrites share one index.
bool touched(const JobResult &result, const QString &part)
{
    const qsizetype at = result.parts.indexOf(part);
    return at >= 0 && result.partWrites.at(at) != PartWrite::NotWritten;
}

} // namespace

QString restoreCommand(const JobResult &result)
{
    const QString backup = QDir::toNativeSeparators(result.backupPath);
    // Both words go in through one arg() call, so a %2 inside the port's name is not taken for a
    // placeholder.
    QString command = QStringLiteral("korva410-cli write %1 %2").arg(shellWord(result.port), shellWord(backup));
    // A kept serial number was sent back as found, so the restore needs --serial only when SYSTEM
    // was touched without keeping it.
    if (touched(result, QStringLiteral("SYSTEM")) && !result.serialKept)
        command += QLatin1String(" --serial");
    if (touched(result, QStringLiteral("network")))
        command += QLatin1String(" --network");
    if (touched(result, QStringLiteral("MAC")))
        command += QLatin1String(" --mac");
    return command;
}

QString failureDetails(const JobResult &result)
{
    if (result.ok || result.parts.isEmpty())
        return {};
    // An error that already ends in these words gets no second copy of them.
    if (!result.wroteAnything())
        return result.error.endsWith(QLatin1String("nothing was written")) ? QString()
                                                                           : QStringLiteral("; nothing was written");
    const QStringList written = result.partsThat(PartWrite::Written);
    const QStringList inPart = result.partsThat(PartWrite::InPart);
    const QStringList notWritten = result.partsThat(PartWrite::NotWritten);
    const QString none = QStringLiteral("none");
    QString text = QStringLiteral("; written: %1").arg(written.isEmpty() ? none : written.join(QLatin1String(", ")));
    if (!inPart.isEmpty())
        text += QStringLiteral("; the module may hold part of: %1").arg(inPart.join(QLatin1String(", ")));
    text += QStringLiteral("; not written: %1").arg(notWritten.isEmpty() ? none : notWritten.join(QLatin1String(", ")));
    if (!result.backupPath.isEmpty()) {
        text += QStringLiteral("; as found kept in %1; to put it back: %2")
                    .arg(QDir::toNativeSeparators(result.backupPath), restoreCommand(result));
    }
    return text;
}

QString resultText(const JobResult &result)
{
    if (result.ok)
        return QStringLiteral("ok");
    QString error = result.error;
    // The port and the two characters of ": " are dropped: for /dev/ttyUSB0 the text goes on from
    // index 14.
    if (error.startsWith(result.port + QLatin1String(": ")))
        error = error.mid(result.port.size() + 2);
    return QStringLiteral("failed: ") + error + failureDetails(result);
}

void reportFailures(const QString &verb, const std::vector<JobResult> &results)
{
    for (const JobResult &result : results) {
        if (!result.ok)
            err(QStringLiteral("korva410-cli %1: %2%3").arg(verb, result.error, failureDetails(result)));
    }
}

} // namespace korva::cli

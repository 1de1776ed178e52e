// A commissioning report's index page, and writing the report's files.
#include "report_html.h"

#include "report_style.h"

#include "error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace korva::cli {

namespace {

// Replaces <, >, & and the double quote, which suits text between tags as well as the
// double-quoted href in the index.
QString esc(const QString &text) { return text.toHtmlEscaped(); }

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failure leaves an
// earlier page of that name as it was.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write counts as a failure, and commit() comes last so that only a complete file
    // replaces the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

// Third of 12 entries, tag "Pump #7 (DE)": lower case and dashes give "pump-7-de-", trimming gives
// "pump-7-de", and the name is "03-pump-7-de.html".
QStringList pageNames(const QList<ReportEntry> &entries)
{
    // Applied after toLower(), so capitals survive as small letters; letters outside a to z become
    // dashes, a whole run giving one dash.
    static const QRegularExpression unsafe(QStringLiteral("[^a-z0-9]+"));
    // The width follows the number of entries but is at least 2: 9 entries start at 01, 120
    // entries at 001.
    const int digits = int(QString::number(entries.size()).size());
    QStringList names;
    int number = 0;
    for (const ReportEntry &entry : entries) {
        ++number;
        // Without a tag the last part of the port serves, so /dev/ttyUSB0 gives "ttyusb0".
        const QString base = entry.row.tag.isEmpty() ? QFileInfo(entry.row.port).fileName() : entry.row.tag;
        QString slug = base.toLower().replace(unsafe, QStringLiteral("-"));
        // The cut comes before the trimming, since it can itself leave a dash at the end.
        slug = slug.left(40);
        while (slug.startsWith(QLatin1Char('-')))
            slug.remove(0, 1);
        while (slug.endsWith(QLatin1Char('-')))
            slug.chop(1);
        // A tag made only of signs leaves no slug, and the page is then just "03.html".
        if (!slug.isEmpty())
            slug.prepend(QLatin1Char('-'));
        // The number keeps the names unique and in the list's order.
        names += QStringLiteral("%1%2.html").arg(number, std::max(digits, 2), 10, QLatin1Char('0')).arg(slug);
    }
    return names;
}

// names must run parallel to entries, as pageNames(entries) returns them: row i links to
// names.at(i).
QByteArray indexPage(const QList<ReportEntry> &entries, const QStringList &names, const ReportRun &run)
{
    const bool plan = run.kind == ReportKind::Plan;
    // Counted from ok, the same flag that sets each row's class below, so the total agrees with
    // the rows marked failed.
    const auto failed = std::count_if(entries.begin(), entries.end(), [](const ReportEntry &e) { return !e.ok; });
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1 &ndash; %2</title>\n<style>\n%3</style>\n</head>\n<body>\n")
                       .arg(plan ? QStringLiteral("Plan") : QStringLiteral("Commissioning"),
                            esc(QFileInfo(run.list).fileName()), QString::fromLatin1(reportStyle()));
    html += QStringLiteral("<h1>%1: %2</h1>\n<table class=\"facts\">\n")
                .arg(plan ? QStringLiteral("Plan") : QStringLiteral("Commissioning"), esc(QFileInfo(run.list).fileName()));
    // Escapes both label and value, so callers pass plain text; markup handed in would show up as
    // text.
    const auto fact = [&html](const QString &label, const QString &value) {
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(esc(label), esc(value));
    };
    fact(QStringLiteral("Plant list"), QDir::toNativeSeparators(run.list));
    fact(QStringLiteral("Started"), run.started.toString(Qt::ISODate));
    fact(QStringLiteral("Tool"), QStringLiteral("korva410-cli %1").arg(run.version));
    fact(QStringLiteral("User"), run.user);
    fact(QStringLiteral("Modules"), QStringLiteral("%1, %2 failed").arg(entries.size()).arg(failed));
    html += QStringLiteral("</table>\n<table class=\"modules\">\n<thead><tr><th>tag</th><th>port</th>"
                           "<th>serial number</th><th>time</th><th>result</th></tr></thead>\n<tbody>\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ReportEntry &entry = entries.at(i);
        // The link needs some text to click on, hence "(no tag)" for an entry without one.
        html += QStringLiteral("<tr><td><a href=\"%1\">%2</a></td><td>%3</td><td>%4</td><td>%5</td>"
                               "<td class=\"%6\">%7</td></tr>\n")
                    .arg(esc(names.at(i)), esc(entry.row.tag.isEmpty() ? QStringLiteral("(no tag)") : entry.row.tag),
                         esc(entry.row.port), esc(entry.serial), esc(entry.time.toString(Qt::ISODate)),
                         entry.ok ? QStringLiteral("ok") : QStringLiteral("failed"), esc(entry.outcome));
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

QString writeReport(const QString &folder, const QList<ReportEntry> &entries, const ReportRun &run)
{
    // mkpath() also succeeds when the folder is already there, so a report can be written again
    // into the same place.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(folder);
    const QStringList names = pageNames(entries);
    // The pages go first and the index last, so a new index never links to a page that failed to
    // be written. An error part way leaves the pages already done, and nothing here removes pages
    // of an earlier run.
    for (qsizetype i = 0; i < entries.size(); ++i)
        writeWhole(dir.filePath(names.at(i)), modulePage(entries.at(i), run));
    // Cannot clash with a module's page, as those names begin with a digit.
    const QString index = dir.filePath(QStringLiteral("index.html"));
    writeWhole(index, indexPage(entries, names, run));
    return index;
}

QString reportFolderProblem(const QString &folder)
{
    QFileInfo info(folder);
    if (info.exists()) {
        if (!info.isDir())
            return QStringLiteral("--report: %1 is not a folder").arg(QDir::toNativeSeparators(folder));
        if (!info.isWritable())
            return QStringLiteral("--report: the folder %1 is not writable").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    // The nearest folder that exists must let the report's folder be made.
    QString parent = info.absolutePath();
    // Climbs until something exists: for /data/a/b with only /data there, it goes from /data/a to
    // /data. The root is its own parent, which ends the loop.
    while (!QFileInfo::exists(parent) && QFileInfo(parent).absolutePath() != parent)
        parent = QFileInfo(parent).absolutePath();
    const QFileInfo above(parent);
    // What was found may be a file, under which no folder can be made, so isDir() is tested as
    // well.
    if (!above.isDir() || !above.isWritable())
        return QStringLiteral("--report: %1 cannot be made (%2 is not a writable folder)")
            .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(parent));
    return {};
}

QString currentUser()
{
    // The first variable with a value wins; one that is set but empty is passed over like a
    // missing one.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
#ifdef Q_OS_UNIX
    // A service or a container may set none of them.
    if (const passwd *entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    // Not an error: the module page then shows a dash and the index an empty cell.
    return {};
}

} // namespace korva::cli

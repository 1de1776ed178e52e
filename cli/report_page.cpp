// A module's page of a commissioning report.
#include "report_html.h"

#include "report_style.h"

#include "settings_compare.h"
#include "settings_file.h"
#include "settings_file_layout.h"

#include <QCryptographicHash>
#include <QSet>

namespace korva::cli {

namespace {

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// Only the label is escaped. The value goes in as HTML, so the caller must escape plain text
// first; the result and digest rows rely on this to pass their own tags.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(label), value);
}

// Returns HTML in both cases, so the result must not be escaped again, or the dash would show as
// "&ndash;" in letters.
QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("&ndash;") : escaped(text); }

QString settingsTable(const ReportEntry &entry, const ReportRun &run)
{
    const QString afterHeading = run.kind == ReportKind::Plan ? QStringLiteral("as the list would leave it")
                                                               : QStringLiteral("as left");
    QString html = QStringLiteral("<table class=\"settings\">\n<thead><tr><th>#</th><th>where</th><th>setting</th>"
                                  "<th>as found</th><th>%1</th></tr></thead>\n<tbody>\n")
                       .arg(escaped(afterHeading));
    // Holds line numbers, matched below against a count that starts at 1 and follows
    // settingsFileLines(); difference.line must count the same way or the wrong rows are marked.
    QSet<int> changed;
    // With either panel missing there is nothing to compare, and no row is marked as changed.
    if (entry.before && entry.after) {
        for (const SettingDifference &difference : compareSettings(*entry.before, *entry.after, CompareRule::AsLoaded))
            changed.insert(difference.line);
    }
    int number = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        ++number;
        const QString before = entry.before ? shownValue(*entry.before, line) : QString();
        // A missing panel after the run shows "?" on each row, which sets not known apart from an
        // empty value, shown as a dash. In the column before, a module that was not read gives
        // dashes too.
        const QString after = entry.after ? shownValue(*entry.after, line) : QStringLiteral("?");
        // The class and the number go in first and the four texts last, in one call, so a percent
        // sign within a setting's value is not taken for a placeholder.
        html += QStringLiteral("<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                    .arg(changed.contains(number) ? QStringLiteral(" class=\"changed\"") : QString())
                    .arg(number)
                    .arg(escaped(placeOf(line)), escaped(QString::fromUtf8(line.row->caption)), orDash(before), orDash(after));
    }
    return html + QStringLiteral("</tbody>\n</table>\n");
}

} // namespace

QString settingsDigest(const ValuePanel &panel)
{
    // Hashes the file's bytes and not the values, so a change in how settingsFileBytes lays them
    // out gives new digests for unchanged modules and breaks the comparison with earlier reports.
    return QString::fromLatin1(QCryptographicHash::hash(settingsFileBytes(panel), QCryptographicHash::Sha256).toHex());
}

QByteArray modulePage(const ReportEntry &entry, const ReportRun &run)
{
    // The port stands in for a missing tag in the title and heading; the Tag row itself then shows
    // a dash.
    const QString title = entry.row.tag.isEmpty() ? entry.row.port : entry.row.tag;
    // Stays empty unless both panels are there, and the Changes row is then left out. No
    // differences is another case: the row appears with "0 setting(s) changed".
    QString changedCount;
    if (entry.before && entry.after) {
        // Must use the same rule as settingsTable, so that this number agrees with the rows marked
        // there.
        const qsizetype count = compareSettings(*entry.before, *entry.after, CompareRule::AsLoaded).size();
        changedCount = run.kind == ReportKind::Plan
                           ? QStringLiteral("%1 setting(s) would change").arg(count)
                           : QStringLiteral("%1 setting(s) changed").arg(count);
    }
    // Plan leaves the module as found: its digest proves nothing changed since.
    const std::optional<ValuePanel> &held = run.kind == ReportKind::Plan ? entry.before : entry.after;
    // Empty when the chosen panel is absent; the digest row below then says in words that it is
    // not known.
    const QString digest = held ? settingsDigest(*held) : QString();

    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1 &ndash; %2</title>\n<style>\n%3</style>\n</head>\n<body>\n")
                       .arg(escaped(title), run.kind == ReportKind::Plan ? QStringLiteral("plan") : QStringLiteral("commissioning"),
                            QString::fromLatin1(reportStyle()));
    // A relative link, which works because writeReport puts the index, under this name, in the
    // same folder as the pages.
    html += QStringLiteral("<p class=\"back\"><a href=\"index.html\">&larr; all modules</a></p>\n");
    html += QStringLiteral("<h1>%1</h1>\n<table class=\"facts\">\n").arg(escaped(title));
    html += row(QStringLiteral("Tag"), orDash(entry.row.tag));
    html += row(QStringLiteral("Port"), escaped(entry.row.port));
    html += row(QStringLiteral("Serial number"), orDash(entry.serial));
    html += row(QStringLiteral("Settings file"), escaped(entry.row.file));
    html += row(QStringLiteral("Time"), escaped(entry.time.toString(Qt::ISODate)));
    html += row(QStringLiteral("Tool"), escaped(QStringLiteral("korva410-cli %1").arg(run.version)));
    html += row(QStringLiteral("User"), orDash(run.user));
    // The span must reach row() as markup, so the outcome is escaped here, before it is wrapped.
    html += row(QStringLiteral("Result"), QStringLiteral("<span class=\"%1\">%2</span>")
                                                  .arg(entry.ok ? QStringLiteral("ok") : QStringLiteral("failed"),
                                                       escaped(entry.outcome)));
    html += row(QStringLiteral("Verification"), orDash(entry.verification));
    if (!changedCount.isEmpty())
        html += row(QStringLiteral("Changes"), escaped(changedCount));
    if (!entry.backup.isEmpty())
        html += row(QStringLiteral("As-found backup"), escaped(entry.backup));
    html += row(run.kind == ReportKind::Plan ? QStringLiteral("SHA-256 as found") : QStringLiteral("SHA-256 as left"),
                digest.isEmpty() ? QStringLiteral("not known (not read back)")
                                 : QStringLiteral("<code>%1</code>").arg(digest));
    html += QStringLiteral("</table>\n<p class=\"note\">The SHA-256 is that of the settings file "
                           "<code>korva410-cli read %1</code> gives for the module; a later read that gives the same "
                           "digest shows that nothing has changed since.</p>\n")
                .arg(escaped(entry.row.port));
    // Without warnings the heading is left out along with the list.
    if (!entry.unusual.isEmpty()) {
        // A plan sends nothing, so its warnings speak of values still "to be sent".
        html += QStringLiteral("<h2>Warnings</h2>\n<p>Values a module takes but a user rarely means; they were %1 as "
                               "they stand:</p>\n<ul class=\"warnings\">\n")
                    .arg(run.kind == ReportKind::Plan ? QStringLiteral("to be sent") : QStringLiteral("sent"));
        for (const QString &warning : entry.unusual)
            html += QStringLiteral("<li>%1</li>\n").arg(escaped(warning));
        html += QStringLiteral("</ul>\n");
    }
    html += QStringLiteral("<h2>Settings</h2>\n") + settingsTable(entry, run);
    html += QStringLiteral("</body>\n</html>\n");
    // The bytes must be UTF-8, as the page's head declares that charset.
    return html.toUtf8();
}

} // namespace korva::cli

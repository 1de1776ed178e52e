#pragma once

#include "plant_list.h"
#include "value_panel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::cli {

// A commissioning report: one self-contained HTML page per module of a plan
// or apply run, and an index page for the run. The pages use nothing from
// the network and print on A4.

enum class ReportKind { Plan, Apply };

struct ReportEntry {
    PlantRow row;
    QString serial;       // as found; empty when the module was not read
    QDateTime time;       // when its run ended
    bool ok = false;
    QString outcome;      // "written and verified", "nothing to change", "failed: ..."
    QString verification; // the read-back's verdict, in a sentence
    std::optional<ValuePanel> before; // as found; none when not read
    std::optional<ValuePanel> after;  // as left (apply) or as the list would leave it (plan)
    QString backup;       // the as-found backup, when one was kept
    QStringList unusual;  // values a module takes but a user rarely means, as the run warned of them
};

struct ReportRun {
    ReportKind kind = ReportKind::Apply;
    QString list;    // the plant list's path
    QDateTime started;
    QString version; // the tool's
    QString user;
};

// The SHA-256 (hex) of the settings file a panel saves as: what
// "korva410-cli read PORT | sha256sum" gives for a module holding it.
QString settingsDigest(const ValuePanel &panel);

// A module's page and the index page, as UTF-8 HTML.
QByteArray modulePage(const ReportEntry &entry, const ReportRun &run);
QByteArray indexPage(const QList<ReportEntry> &entries, const QStringList &pageNames, const ReportRun &run);

// A name for each entry's page, unique in the run: "03-pump-3-de.html".
QStringList pageNames(const QList<ReportEntry> &entries);

// Writes every page and the index into folder (made when missing) and
// returns the index's path; raises Error naming the file that cannot be
// written.
QString writeReport(const QString &folder, const QList<ReportEntry> &entries, const ReportRun &run);

// A --report folder that cannot be used (a file, or under one that cannot be
// written), in one line; empty when it can.
QString reportFolderProblem(const QString &folder);

// The user running the tool, as the system names them.
QString currentUser();

} // namespace korva::cli

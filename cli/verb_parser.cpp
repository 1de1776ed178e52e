#include "verb_parser.h"

#include "console.h"
#include "exit_status.h"

#include "as_found_backup.h"

namespace korva::cli {

VerbParser::VerbParser(const char *verb, const QString &description)
    : m_verb(QLatin1String(verb))
    , m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."))
{
    m_parser.setApplicationDescription(description);
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
}

void VerbParser::addPositional(const QString &name, const QString &description, const QString &syntax)
{
    m_parser.addPositionalArgument(name, description, syntax);
}

std::optional<int> VerbParser::parse(const QStringList &arguments, int minimum, int maximum)
{
    if (!m_parser.parse(arguments))
        return usageError(m_parser.errorText());
    if (m_parser.isSet(m_help)) {
        QString help = m_parser.helpText();
        // The usage line names the verb after the tool.
        const qsizetype options = help.indexOf(QLatin1String(" [options]"));
        if (help.startsWith(QLatin1String("Usage: ")) && options > 0)
            help.insert(options, QLatin1Char(' ') + m_verb);
        out(help);
        return int(Success);
    }
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minimum)
        return usageError(QStringLiteral("missing arguments"));
    if (maximum >= 0 && count > maximum)
        return usageError(QStringLiteral("too many arguments: %1").arg(m_parser.positionalArguments().mid(maximum).join(QLatin1Char(' '))));
    return std::nullopt;
}

int VerbParser::usageError(const QString &message) const
{
    err(QStringLiteral("korva410-cli %1: %2 (see korva410-cli %1 --help)").arg(m_verb, message));
    return Unusable;
}

QCommandLineOption backupDirOption()
{
    return QCommandLineOption(QStringLiteral("backup-dir"),
                              QStringLiteral("Keep the as-found backups in <dir> (default %1).").arg(defaultBackupFolder()),
                              QStringLiteral("dir"));
}

QCommandLineOption jsonOption()
{
    return QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print the result as JSON on standard output."));
}

} // namespace korva::cli

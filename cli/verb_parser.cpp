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
    // A single dash before several letters is read as one long option, so "-json" means "--json"
    // and not four short options.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
}

void VerbParser::addOption(const QCommandLineOption &option)
{
    m_parser.addOption(option);
    if (!option.valueName().isEmpty()) {
        // The names are stored with their dashes, as they stand on the command line, because
        // parse() compares them with the argument before a dashed number.
        for (const QString &name : option.names())
            m_valueOptions += (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    // The value name "dir" is what marks a folder option; one declared with another value name is
    // not checked for an empty folder.
    if (option.valueName() == QLatin1String("dir"))
        m_folderOptions += option.names().constLast();
}

void VerbParser::addPositional(const QString &name, const QString &description, const QString &syntax)
{
    m_parser.addPositionalArgument(name, description, syntax);
}

std::optional<int> VerbParser::parse(const QStringList &arguments, int minimum, int maximum)
{
    // A negative number is not an option; it stands in as a placeholder the
    // parser takes for a positional argument, and positional() gives it back.
    QStringList parsed = arguments;
    m_dashedArguments.clear();
    for (qsizetype i = 1; i < parsed.size(); ++i) {
        const QString &argument = parsed.at(i);
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')) && argument.at(1).isDigit()
            && !m_valueOptions.contains(arguments.at(i - 1))) {
            m_dashedArguments += argument;
            parsed[i] = QStringLiteral("\x01%1").arg(m_dashedArguments.size() - 1);
        }
    }
    if (!m_parser.parse(parsed))
        return usageError(m_parser.errorText());
    // Help is handled before the arguments are counted, so --help works without any positional; an
    // unknown option is still refused first.
    if (m_parser.isSet(m_help)) {
        QString help = m_parser.helpText();
        // The usage line names the verb after the tool.
        const qsizetype options = help.indexOf(QLatin1String(" [options]"));
        // "Usage: tool [options] PORT" becomes "Usage: tool clock [options] PORT". If the text has
        // another form, it is printed unchanged.
        if (help.startsWith(QLatin1String("Usage: ")) && options > 0)
            help.insert(options, QLatin1Char(' ') + m_verb);
        out(help);
        return int(Success);
    }
    for (const QString &folder : std::as_const(m_folderOptions)) {
        if (m_parser.isSet(folder) && m_parser.value(folder).trimmed().isEmpty())
            return usageError(QStringLiteral("--%1 needs a folder; an empty name would mean the current one").arg(folder));
    }
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minimum)
        return usageError(QStringLiteral("missing arguments"));
    // A negative maximum means no limit. The surplus is taken from positional(), so dashed numbers
    // appear as typed and not as placeholders.
    if (maximum >= 0 && count > maximum)
        return usageError(QStringLiteral("too many arguments: %1").arg(positional().mid(maximum).join(QLatin1Char(' '))));
    return std::nullopt;
}

QStringList VerbParser::positional() const
{
    QStringList arguments = m_parser.positionalArguments();
    for (QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('\x01')))
            argument = m_dashedArguments.value(argument.mid(1).toInt());
    }
    return arguments;
}

std::optional<int> VerbParser::unusualValuesFound(const QStringList &found, bool strict) const
{
    // Every value is printed before the strict refusal, so the user sees them all in one run.
    for (const QString &value : found) {
        err(strict ? QStringLiteral("korva410-cli %1: %2; refused (--strict), nothing was written").arg(m_verb, value)
                   : QStringLiteral("korva410-cli %1: warning: %2").arg(m_verb, value));
    }
    if (strict && !found.isEmpty())
        return int(Unusable);
    return std::nullopt;
}

int VerbParser::usageError(const QString &message) const
{
    // Both texts go into one arg() call, so a "%1" inside the message is not replaced in turn.
    err(QStringLiteral("korva410-cli %1: %2 (see korva410-cli %1 --help)").arg(m_verb, message));
    return Unusable;
}

QCommandLineOption backupDirOption()
{
    return QCommandLineOption(QStringLiteral("backup-dir"),
                              QStringLiteral("Keep the as-found backups in <dir> (default %1).").arg(defaultBackupFolder()),
                              QStringLiteral("dir"));
}

QCommandLineOption strictOption()
{
    return QCommandLineOption(QStringLiteral("strict"),
                              QStringLiteral("Refuse, before anything is written, values a module takes but a user "
                                             "rarely means (slave number 0, a number that wraps, a name longer than "
                                             "9 characters, a broadcast address...); without it they are warnings."));
}

QCommandLineOption jsonOption()
{
    return QCommandLineOption(QStringLiteral("json"), QStringLiteral("Print the result as JSON on standard output."));
}

} // namespace korva::cli

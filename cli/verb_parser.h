#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::cli {

// A verb's command line: its description, its options and positional
// arguments, and --help. parse() prints the help (status 0) or a usage error
// (status 2) itself and then returns that status; it returns nothing when the
// verb should run.
class VerbParser
{
public:
    VerbParser(const char *verb, const QString &description);

    QCommandLineParser &parser() { return m_parser; }
    void addOption(const QCommandLineOption &option) { m_parser.addOption(option); }
    void addPositional(const QString &name, const QString &description, const QString &syntax = {});

    // The positional arguments must number from minimum to maximum (-1: any).
    std::optional<int> parse(const QStringList &arguments, int minimum, int maximum);
    QStringList positional() const { return m_parser.positionalArguments(); }

    // Prints "korva410-cli VERB: message" and a pointer to --help; returns 2.
    int usageError(const QString &message) const;

private:
    QString m_verb;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};

// "--backup-dir DIR", shared by the verbs that write.
QCommandLineOption backupDirOption();
// "--json", for a machine-readable result.
QCommandLineOption jsonOption();

} // namespace korva::cli

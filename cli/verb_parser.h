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
    void addOption(const QCommandLineOption &option);
    void addPositional(const QString &name, const QString &description, const QString &syntax = {});

    // The positional arguments must number from minimum to maximum (-1: any).
    // An argument that starts with '-' and a digit ("-1.2.3.4") is a
    // positional argument, not an option. An option that names a folder
    // (--backup-dir) may not be empty.
    std::optional<int> parse(const QStringList &arguments, int minimum, int maximum);
    QStringList positional() const;

    // Prints "korva410-cli VERB: message" and a pointer to --help; returns 2.
    int usageError(const QString &message) const;

    // Prints each unusual value (see unusualValues) as a warning, and returns
    // nothing; with strict, as a refusal, and returns 2.
    std::optional<int> unusualValuesFound(const QStringList &found, bool strict) const;

private:
    QString m_verb;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QStringList m_valueOptions;    // "--only", "-o": the options that take the next argument
    QStringList m_folderOptions;   // options whose value names a folder
    QStringList m_dashedArguments; // "-1.2.3.4" and the like, as typed
};

// "--backup-dir DIR", shared by the verbs that write.
QCommandLineOption backupDirOption();
// "--json", for a machine-readable result.
QCommandLineOption jsonOption();
// "--strict", which refuses the values a module takes but a user rarely means.
QCommandLineOption strictOption();

} // namespace korva::cli

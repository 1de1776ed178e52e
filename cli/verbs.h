#pragma once

#include <QStringList>

#include <span>

namespace korva::cli {

// One verb of the tool. run takes the verb's own arguments, the verb's name
// first, and returns the exit status.
struct Verb {
    const char *name;
    const char *synopsis;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

int runRead(const QStringList &arguments);
int runWrite(const QStringList &arguments);
int runDiff(const QStringList &arguments);
int runClock(const QStringList &arguments);
int runIp(const QStringList &arguments);
int runMac(const QStringList &arguments);
int runClone(const QStringList &arguments);
int runPlan(const QStringList &arguments);
int runApply(const QStringList &arguments);
int runRestore(const QStringList &arguments);

// Every verb, in the order the tool's help lists them.
std::span<const Verb> verbs();

} // namespace korva::cli

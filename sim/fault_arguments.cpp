/*
 * Turns fault names and value texts into fields of FaultOptions, driven by tables that pair a name
 * with a pointer to the member it sets. applyFaultArgument() looks a name up among the flags, then
 * the seed, then the numbers, and changes the options only once the value has passed its checks.
 * parseTargetedFault() merely splits a text into module, name and value, so its result still has
 * to go through applyFaultArgument(), where an unknown name is caught.
 */
#include "fault_arguments.h"

namespace korva {

namespace {

// Takes decimal, or hex after 0x: "0x24" and "36" both give 36. A text that is no number, does not
// fit an int or lies below minimum returns false and leaves value alone. The upper limit is the
// caller's to check.
bool parseNumber(const QString &text, int &value, int minimum)
{
    bool ok = false;
    const int parsed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok, 10);
    if (!ok || parsed < minimum)
        return false;
    value = parsed;
    return true;
}

struct FlagField {
    const char *name;
    bool FaultOptions::*field;
};

constexpr FlagField kFlags[] = {
    {"silent", &FaultOptions::silent},
    {"random", &FaultOptions::randomReplies},
    {"store-empty-serial", &FaultOptions::storeEmptySerial},
};

struct NumberField {
    const char *name;
    int FaultOptions::*field;
    int minimum;
    int maximum;
};

// A number needs an entry here and one with a value name in faultArguments(); with only the
// latter, the command line would accept the option and applyFaultArgument() would refuse it as
// unknown. A maximum of 0xFF also selects the error text that speaks of a byte.
constexpr NumberField kNumbers[] = {
    {"stop-after", &FaultOptions::answerLimit, 0, 0x7FFFFFFF},
    {"ignore", &FaultOptions::ignoredCommand, 0, 0xFF},
    {"forget", &FaultOptions::forgottenCommand, 0, 0xFF},
    {"set-answer", &FaultOptions::setAnswer, 0, 0xFF},
    {"short-load", &FaultOptions::shortLoadBytes, 0, 0x7FFFFFFF},
    {"delay", &FaultOptions::replyDelayMs, 0, 0x7FFFFFFF},
    {"vanish-at", &FaultOptions::vanishAtCommand, 1, 0x7FFFFFFF},
    {"payload-timeout", &FaultOptions::payloadTimeoutMs, 1, 0x7FFFFFFF},
};

} // namespace

const std::vector<FaultArgument> &faultArguments()
{
    static const std::vector<FaultArgument> arguments = {
        {"silent", nullptr, "Never answer."},
        {"stop-after", "n", "Answer the first <n> commands, then none."},
        {"ignore", "byte", "Never answer the command byte <byte> (e.g. 0x24)."},
        {"forget", "byte", "Answer the set command <byte> (e.g. 0x26) and take its payload, but keep nothing of it."},
        {"set-answer", "byte", "Answer every set with <byte> (e.g. 0x15) instead of its own answer; store as usual."},
        {"short-load", "n", "Answer load-all with only <n> bytes."},
        {"delay", "ms", "Answer <ms> milliseconds late (300 misses the host's window)."},
        {"random", nullptr, "Answer with random bytes."},
        {"seed", "n", "Seed of --random."},
        {"vanish-at", "n", "At command <n> (1 is the first), send half the answer, close the terminal and exit."},
        {"payload-timeout", "ms", "Give up a payload that stops for <ms> (default 1000)."},
        {"store-empty-serial", nullptr,
         "Store an empty serial number as it comes (by default the module keeps its own when a system set "
         "brings an empty one)."},
    };
    return arguments;
}

bool applyFaultArgument(FaultOptions &options, const QString &name, const QString &value, QString &error)
{
    for (const FlagField &flag : kFlags) {
        if (name != QLatin1String(flag.name))
            continue;
        // Reached by a targeted fault such as 2:silent=1, which is refused.
        if (!value.isEmpty()) {
            error = QStringLiteral("%1 takes no value").arg(name);
            return false;
        }
        options.*flag.field = true;
        return true;
    }
    // The seed covers the whole unsigned range, so it bypasses parseNumber() and is decimal only:
    // 0x10 is refused.
    if (name == QLatin1String("seed")) {
        bool ok = false;
        const uint seed = value.toUInt(&ok);
        if (!ok) {
            error = QStringLiteral("--seed needs a number, not '%1'").arg(value);
            return false;
        }
        options.randomSeed = seed;
        return true;
    }
    for (const NumberField &number : kNumbers) {
        if (name != QLatin1String(number.name))
            continue;
        int parsed = 0;
        if (!parseNumber(value, parsed, number.minimum) || parsed > number.maximum) {
            error = number.maximum == 0xFF
                        ? QStringLiteral("--%1 needs a byte, 0 to 0xFF, not '%2'").arg(name, value)
                        : QStringLiteral("--%1 needs a number of at least %2, not '%3'")
                              .arg(name)
                              .arg(number.minimum)
                              .arg(value);
            return false;
        }
        options.*number.field = parsed;
        return true;
    }
    error = QStringLiteral("there is no fault named '%1'").arg(name);
    return false;
}

bool parseTargetedFault(const QString &text, int moduleCount, TargetedFault &fault, QString &error)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    // With no colon, or one at the very front, ok stays false and the text is refused below.
    const int module = colon > 0 ? text.left(colon).toInt(&ok) : 0;
    if (!ok || module < 1 || module > moduleCount) {
        error = QStringLiteral("--fault needs MODULE:FAULT[=VALUE] with MODULE from 1 to %1, not '%2'")
                    .arg(moduleCount)
                    .arg(text);
        return false;
    }
    const QString rest = text.mid(colon + 1);
    // Only the first equals sign splits: 3:vanish-at=4 gives module 3, name vanish-at, value 4.
    // Without one the value is empty, just as it is after a trailing equals sign.
    const qsizetype equals = rest.indexOf(QLatin1Char('='));
    fault.module = module;
    fault.name = equals < 0 ? rest : rest.left(equals);
    fault.value = equals < 0 ? QString() : rest.mid(equals + 1);
    return true;
}

} // namespace korva

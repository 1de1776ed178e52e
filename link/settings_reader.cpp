/*
 * Reads a module's settings as a chain of loads driven by the event loop. start() calls issueFrom,
 * which issues one load from the kLoads table; when it ends, onLoadEnded stores the result and
 * calls issueFrom for the next row. m_step marks the row under way, and m_generation ties a reply
 * to the load that asked for it.
 */
#include "settings_reader.h"

#include "error.h"

#include <iterator>

namespace korva {

namespace {

// The loads of a read, in the order they go out.
struct Load {
    bool ReadParts::*wanted;
    Operation operation;
    ModuleRequest *(*issue)(ModuleSession &session);
    void (*take)(const OperationResult &result, ModuleSettings &settings);
};

// Row order is the order of the read, and m_step indexes this table.
constexpr Load kLoads[] = {
    {&ReadParts::image, Operation::LoadAll, [](ModuleSession &session) { return session.loadAll(); },
     [](const OperationResult &result, ModuleSettings &settings) { settings.image = result.image; }},
    {&ReadParts::network, Operation::NetworkLoad, [](ModuleSession &session) { return session.loadNetwork(); },
     [](const OperationResult &result, ModuleSettings &settings) { settings.network = result.network; }},
    {&ReadParts::mac, Operation::MacLoad, [](ModuleSession &session) { return session.loadMac(); },
     [](const OperationResult &result, ModuleSettings &settings) { settings.mac = result.mac; }},
};
constexpr int kLoadCount = int(std::size(kLoads));

} // namespace

SettingsReader::SettingsReader(ModuleSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
}

void SettingsReader::start(ReadParts parts)
{
    m_parts = parts;
    issueFrom(0);
}

void SettingsReader::stop()
{
    // Raising the generation makes the pending reply stale, so its callback does nothing.
    m_step = -1;
    ++m_generation;
}

// Issues the first load asked for from step on; ends the read when none is left.
void SettingsReader::issueFrom(int step)
{
    // With only mac asked for, step goes from 0 to 2. With no part asked for it reaches 3, and
    // finished() is emitted at once with the settings kept so far.
    while (step < kLoadCount && !(m_parts.*kLoads[step].wanted))
        ++step;
    if (step == kLoadCount) {
        m_step = -1;
        Q_EMIT finished(m_settings);
        return;
    }
    m_step = step;
    // The callback keeps this number: if a restart raises the counter from 1 to 2, the reply to
    // load 1 no longer matches.
    const int started = ++m_generation;
    ModuleRequest *request = nullptr;
    try {
        request = kLoads[step].issue(m_session);
    } catch (const Error &error) {
        // The port refused the command: the read ends here, with the error.
        m_step = -1;
        Q_EMIT failed(kLoads[step].operation, Outcome::Failed, error.message());
        return;
    }
    request->whenDone(this, [this, started](const OperationResult &result) {
        if (started == m_generation)
            onLoadEnded(result);
    });
}

void SettingsReader::onLoadEnded(const OperationResult &result)
{
    Q_EMIT loadEnded(result);
    if (result.outcome != Outcome::Done) {
        m_step = -1;
        Q_EMIT failed(result.operation, result.outcome, {});
        return;
    }
    kLoads[m_step].take(result, m_settings);
    issueFrom(m_step + 1);
}

} // namespace korva

#include "moc_settings_reader.cpp"

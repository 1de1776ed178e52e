#include "settings_reader.h"

#include <iterator>

namespace korva {

namespace {

// The loads of a read, in the order they go out.
struct Load {
    bool ReadParts::*wanted;
    Operation operation;
    void (*issue)(ModuleSession &session);
    void (*take)(const ModuleSession &session, ModuleSettings &settings);
};

constexpr Load kLoads[] = {
    {&ReadParts::image, Operation::LoadAll, [](ModuleSession &session) { session.loadAll(); },
     [](const ModuleSession &session, ModuleSettings &settings) { settings.image = session.settingsImage(); }},
    {&ReadParts::network, Operation::NetworkLoad, [](ModuleSession &session) { session.loadNetwork(); },
     [](const ModuleSession &session, ModuleSettings &settings) { settings.network = session.networkBlock(); }},
    {&ReadParts::mac, Operation::MacLoad, [](ModuleSession &session) { session.loadMac(); },
     [](const ModuleSession &session, ModuleSettings &settings) { settings.mac = session.macBlock(); }},
};
constexpr int kLoadCount = int(std::size(kLoads));

} // namespace

SettingsReader::SettingsReader(ModuleSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&m_session, &ModuleSession::finished, this, &SettingsReader::onFinished);
}

void SettingsReader::start(ReadParts parts)
{
    m_parts = parts;
    issueFrom(0);
}

// Issues the first load asked for from step on; ends the read when none is left.
void SettingsReader::issueFrom(int step)
{
    while (step < kLoadCount && !(m_parts.*kLoads[step].wanted))
        ++step;
    if (step == kLoadCount) {
        m_step = -1;
        Q_EMIT finished(m_settings);
        return;
    }
    m_step = step;
    kLoads[step].issue(m_session);
}

void SettingsReader::onFinished(Operation operation, Outcome outcome)
{
    if (m_step < 0 || operation != kLoads[m_step].operation)
        return;
    if (outcome != Outcome::Done) {
        m_step = -1;
        Q_EMIT failed(operation, outcome);
        return;
    }
    kLoads[m_step].take(m_session, m_settings);
    issueFrom(m_step + 1);
}

} // namespace korva

#include "settings_reader.h"

namespace korva {

SettingsReader::SettingsReader(ModuleSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&m_session, &ModuleSession::finished, this, &SettingsReader::onFinished);
}

void SettingsReader::start()
{
    m_step = Step::Image;
    m_session.loadAll();
}

void SettingsReader::onFinished(Operation operation, Outcome outcome)
{
    const Operation expected = m_step == Step::Image ? Operation::LoadAll
        : m_step == Step::Network                    ? Operation::NetworkLoad
                                                     : Operation::MacLoad;
    if (m_step == Step::Idle || operation != expected)
        return;
    if (outcome != Outcome::Done) {
        m_step = Step::Idle;
        emit failed(operation, outcome);
        return;
    }
    switch (m_step) {
    case Step::Image:
        m_settings.image = m_session.settingsImage();
        m_step = Step::Network;
        m_session.loadNetwork();
        break;
    case Step::Network:
        m_settings.network = m_session.networkBlock();
        m_step = Step::Mac;
        m_session.loadMac();
        break;
    case Step::Mac:
        m_settings.mac = m_session.macBlock();
        m_step = Step::Idle;
        emit finished(m_settings);
        break;
    case Step::Idle: break;
    }
}

} // namespace korva

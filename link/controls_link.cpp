#include "controls_link.h"

#include "packing.h"

namespace korva {

ControlsLink::ControlsLink(ControlPanel &panel, ModuleSession &session)
    : m_panel(panel)
    , m_session(session)
{
    // Every read, whoever asked for it (a load, a compare), is what the next
    // set starts from, whether or not it is shown.
    m_reads[0] = QObject::connect(&session, &ModuleSession::networkLoaded, &session, [this](const NetworkBlock &block) {
        std::copy_n(block.begin(), kNetworkReadBytes, Network.begin());
    });
    m_reads[1] = QObject::connect(&session, &ModuleSession::macLoaded, &session,
                                  [this](const MacBlock &block) { std::copy_n(block.begin(), kMacReadBytes, Mac.begin()); });
}

ControlsLink::~ControlsLink()
{
    for (const QMetaObject::Connection &read : m_reads)
        QObject::disconnect(read);
}

ModuleRequest *ControlsLink::sendChannel(int tag)
{
    const int index = ((tag % 4) + 4) % 4;
    PackChannel(m_panel, index, ChannelStaging);
    return m_session.sendChannel(index, ChannelStaging);
}

ModuleRequest *ControlsLink::sendAux()
{
    PackAux(m_panel, AuxStaging);
    return m_session.sendAux(AuxStaging);
}

ModuleRequest *ControlsLink::sendSystem()
{
    PackSystem(m_panel, SystemStaging);
    return m_session.sendSystem(SystemStaging);
}

ModuleRequest *ControlsLink::sendSection(int position)
{
    if (position < 4)
        return sendChannel(position);
    else if (position == 4)
        return sendAux();
    else
        return sendSystem();
}

ModuleRequest *ControlsLink::setNetwork()
{
    fillNetworkBlock(m_panel, Network);
    return m_session.setNetwork(Network);
}

ModuleRequest *ControlsLink::setMac()
{
    fillMacBlock(m_panel, Mac);
    return m_session.setMac(Mac);
}

void ControlsLink::showImage(const SettingsImage &image) { korva::showImage(m_panel, image); }

void ControlsLink::showNetwork(const NetworkBlock &block)
{
    std::copy_n(block.begin(), kNetworkReadBytes, Network.begin());
    net_disp(m_panel, kNetDispNetwork, Network, Mac);
}

void ControlsLink::showMac(const MacBlock &block)
{
    std::copy_n(block.begin(), kMacReadBytes, Mac.begin());
    net_disp(m_panel, kNetDispMac, Network, Mac);
}

} // namespace korva

/*
 * Moves settings between the panel and the session through the public staging records and blocks.
 * A send packs the controls into its member first and passes that same memory on, so a packing
 * that throws sends nothing. Reads come in by two routes: the session's signals update the blocks
 * alone, while the show methods also fill the controls.
 */
#include "controls_link.h"

#include "packing.h"
#include "section_send.h"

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

// This class is no QObject, so Qt would not drop the connections with it: a later read would write
// into destroyed blocks through the captured this.
ControlsLink::~ControlsLink()
{
    for (const QMetaObject::Connection &read : m_reads)
        QObject::disconnect(read);
}

std::span<quint8> ControlsLink::stagingOf(Section section)
{
    // The four channels share one staging record, as the window's sends do.
    switch (sectionOf(section).operation) {
    case Operation::ChannelSet: return ChannelStaging;
    case Operation::AuxSet: return AuxStaging;
    default: return SystemStaging;
    }
}

ModuleRequest *ControlsLink::sendSection(Section section)
{
    const std::span<quint8> staging = stagingOf(section);
    packSection(m_panel, section, staging);
    return sendSectionRecord(m_session, section, staging);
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

// The qualified name reaches the free function; unqualified, the member would hide it.
void ControlsLink::showImage(const SettingsImage &image) { korva::showImage(m_panel, image); }

void ControlsLink::showNetwork(const NetworkBlock &block)
{
    // Copied here as well because net_disp shows from the members, whichever way the block
    // arrived.
    std::copy_n(block.begin(), kNetworkReadBytes, Network.begin());
    net_disp(m_panel, kNetDispNetwork, Network, Mac);
}

void ControlsLink::showMac(const MacBlock &block)
{
    std::copy_n(block.begin(), kMacReadBytes, Mac.begin());
    net_disp(m_panel, kNetDispMac, Network, Mac);
}

} // namespace korva

#pragma once

#include "control_panel.h"
#include "module_session.h"
#include "network_config.h"
#include "records.h"
#include "sections.h"

#include <span>

#include <array>

namespace korva {

// The window's controls joined to a module session: each send packs its
// section from the controls into its staging record (a packing writes only
// its own fields; every other byte keeps what it held), then hands the record
// to the session, and returns the session's request; each read is shown in
// the controls. The window and the tests drive the module through this one
// class.
class ControlsLink
{
public:
    ControlsLink(ControlPanel &panel, ModuleSession &session);
    ~ControlsLink();
    ControlsLink(const ControlsLink &) = delete;
    ControlsLink &operator=(const ControlsLink &) = delete;

    // Packs the section into its staging record and sends it: the one send
    // every "Send Set" button and the send-all run go through. Returns its
    // request.
    ModuleRequest *sendSection(Section section);
    // The IP and MAC sets fill their block from the edits first.
    ModuleRequest *setNetwork();
    ModuleRequest *setMac();

    // A load's data into the controls.
    void showImage(const SettingsImage &image);
    void showNetwork(const NetworkBlock &block);
    void showMac(const MacBlock &block);

    ChannelRecord ChannelStaging{};
    SystemRecord SystemStaging{};
    AuxRecord AuxStaging{};
    // One block each for read and set: a set fills its own bytes and keeps
    // the rest of what the last read brought. Every network and MAC read of
    // the session lands here, shown or not.
    NetworkBlock Network{};
    MacBlock Mac{};

private:
    std::span<quint8> stagingOf(Section section);

    ControlPanel &m_panel;
    ModuleSession &m_session;
    std::array<QMetaObject::Connection, 2> m_reads;
};

} // namespace korva

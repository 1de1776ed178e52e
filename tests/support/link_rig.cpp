#include "link_rig.h"

#include "packing.h"

#include <QTest>

LinkRig::LinkRig(std::unique_ptr<LineUnderTest> lineUnderTest)
    : line(std::move(lineUnderTest))
    , sequencer(line->port(), [this](int position) { clickSection(position); })
    , protocol(line->port(), sequencer.state())
{
    QObject::connect(&line->port(), &korva::Port::RxChar, &protocol, &korva::CommandProtocol::onRxChar);
    protocol.setTimeSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    QObject::connect(&protocol, &korva::CommandProtocol::message, [this](const QString &text) { seen.append(text); });
    QObject::connect(&sequencer, &korva::SendAllSequencer::message, [this](const QString &text) { seen.append(text); });
    QObject::connect(&protocol, &korva::CommandProtocol::imageLoaded, [this] {
        korva::showImage(panel, protocol.settingsImage());
        seen.append(QStringLiteral("<image>"));
    });
    QObject::connect(&protocol, &korva::CommandProtocol::networkLoaded, [this] {
        korva::net_disp(panel, korva::kNetDispNetwork, protocol.networkBlock(), protocol.macBlock());
        seen.append(QStringLiteral("<network>"));
    });
    QObject::connect(&protocol, &korva::CommandProtocol::macLoaded, [this] {
        korva::net_disp(panel, korva::kNetDispMac, protocol.networkBlock(), protocol.macBlock());
        seen.append(QStringLiteral("<mac>"));
    });
}

void LinkRig::press(Button button)
{
    switch (button) {
    case Ch1:
    case Ch2:
    case Ch3:
    case Ch4: protocol.sendChannel(panel, int(button) - int(Ch1)); break;
    case Aux: protocol.sendAux(panel); break;
    case System: protocol.sendSystem(panel); break;
    case Clock: protocol.syncClock(); break;
    case LoadAll: protocol.loadAll(); break;
    case NetSet: protocol.setNetwork(panel); break;
    case NetLoad: protocol.loadNetwork(); break;
    case MacSet: protocol.setMac(panel); break;
    case MacLoad: protocol.loadMac(); break;
    }
}

void LinkRig::closeWindow()
{
    QVERIFY(line->settle());
    protocol.Timer1Timer();
}

void LinkRig::step()
{
    const bool windowWasOpen = protocol.timer1().isEnabled();
    sequencer.Timer2Timer();
    if (protocol.timer1().isEnabled() && !windowWasOpen)
        closeWindow();
}

#pragma once

#include "command_protocol.h"
#include "fake_panel.h"
#include "line_under_test.h"
#include "send_all_sequencer.h"

#include <QStringList>

#include <memory>

// The device link wired as the main window wires it, on a line under test and
// over the controls at their start-up defaults: the sequencer clicks the
// section sends of the protocol; a load is shown in the panel (showImage,
// net_disp) when the protocol says so. Everything the user would see is
// logged in order: each message as its text, each display as "<image>",
// "<network>" or "<mac>". The clock reads 14:07:09 on 5 March 2024. The timers are not connected: tests fire
// Timer1Timer and Timer2Timer by hand.
struct LinkRig {
    explicit LinkRig(std::unique_ptr<LineUnderTest> lineUnderTest);

    std::unique_ptr<LineUnderTest> line;
    FakePanel panel;
    korva::SendAllSequencer sequencer;
    korva::CommandProtocol protocol;
    QStringList seen;

    korva::Port &port() { return line->port(); }
    QList<PortCall> calls() const { return line->calls(); }

    // The window's command buttons.
    enum Button { Ch1, Ch2, Ch3, Ch4, Aux, System, Clock, LoadAll, NetSet, NetLoad, MacSet, MacLoad };
    void press(Button button);
    // The section send at position 0..5 (Ch1..Ch4, Aux, System), as the
    // sequencer clicks it.
    void clickSection(int position) { press(Button(position)); }
    // Waits for the module's answers, then closes the reply window.
    void closeWindow();
    // One send-all step: Timer2 fires, the module answers, Timer1 fires (when
    // the step opened a window).
    void step();
};

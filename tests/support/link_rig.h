#pragma once

#include "controls_link.h"
#include "fake_panel.h"
#include "line_under_test.h"
#include "module_session.h"

#include <QStringList>

#include <memory>

// A module session on a line under test, joined to controls at their
// start-up defaults through the same ControlsLink the window uses: a send-all
// step sends its section from the controls; a load is shown in them.
// Everything the user would see is logged in order: each message as its text
// (in the window's words, from each request's result), each error as
// "error: <text>", each display as "<image>", "<network>" or "<mac>". The clock reads 14:07:09 on 5 March 2024. The session's timers do
// not act on their own: tests close windows and run steps by hand.
struct LinkRig {
    explicit LinkRig(std::unique_ptr<LineUnderTest> lineUnderTest);

    std::unique_ptr<LineUnderTest> line;
    FakePanel panel;
    korva::ModuleSession session;
    korva::ControlsLink link;
    QStringList seen;

    korva::Port &port() { return line->port(); }
    QList<PortCall> calls() const { return line->calls(); }

    // Logs what the window says when the request ends; returns it.
    korva::ModuleRequest *heard(korva::ModuleRequest *request);

    // The window's command buttons.
    enum Button { Ch1, Ch2, Ch3, Ch4, Aux, System, Clock, LoadAll, NetSet, NetLoad, MacSet, MacLoad };
    void press(Button button);
    // Waits for the module's answers, then closes the reply window.
    void closeWindow();
    // One send-all step: the step runs, the module answers, the reply window
    // closes (when the step opened one).
    void step();
};

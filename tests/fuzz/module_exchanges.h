#pragma once

#include <QByteArray>
#include <QString>

// Plays a program of operations against a ModuleSession on a port whose
// bytes from the module come from the program too: every operation that opens
// a reply window, reply bytes of any length and value announced with counts
// true and false, windows closing, the port closing, reopening and vanishing,
// writes refused, commands replaced while their window is open, send-all runs.
// Each program byte picks the next step; the bytes after it are its operands.
//
// After every step it checks: at most one message per window, an empty
// window sends no payload, a payload is 97, 36, 40 or 13 bytes, a load that
// does not finish Done changes nothing, a full load-all equals the first 464
// bytes received since its command, every operation asked for finishes
// exactly once. Returns the first fault, or an empty string.
struct ModuleExchangeCounts {
    long long exchanges = 0;  // commands written: operations that opened a reply window
    long long windows = 0;    // reply windows closed
    long long payloads = 0;   // payloads sent
    long long fullLoads = 0;  // load-alls taken
    long long shortLoads = 0; // load-alls too short to take
};
QString runModuleExchanges(const QByteArray &program, ModuleExchangeCounts *counts = nullptr);

// A random program of about steps steps, rich in what steers the session.
QByteArray randomModuleProgram(quint32 seed, int steps);

#pragma once

// The window-on-simulator suites: the real window, its real timers and the
// real serial port on a pseudo-terminal to the simulated module. The window
// opens the port the simulator serves; its message boxes are captured
// through the message seam instead of being opened.
#include "messages.h"
#include "shown_box.h"
#include "simulator_process.h"
#include "tform1.h"
#include "test_time.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QLineEdit;

inline const Shown kLoadOk{MessageKind::Message, QStringLiteral(" Load OK ")};
inline const Shown kSendOk{MessageKind::Message, QStringLiteral(" Send OK ")};
inline const Shown kNotReady{MessageKind::Message, QStringLiteral(" Not Ready ")};

// How long a suite waits for the module and the window to get somewhere.
inline const int kWaitMs = testTimeMs(15000);

// CTest names the simulator program; without it these suites cannot run.
inline constexpr char kSimulatorUnnamed[] = "KORVA410_SIM must name the korva410-sim executable (CTest sets it)";
inline bool simulatorNamed() { return !qEnvironmentVariableIsEmpty("KORVA410_SIM"); }

// A window whose port is the one named, closed, as the program starts on it.
std::unique_ptr<TForm1> windowOn(const QString &port);
std::unique_ptr<TForm1> windowOn(const SimulatorProcess &sim);

void click(TForm1 &form, const char *name);
QLineEdit *edit(TForm1 &form, const QString &name);

// Nothing in flight: no reply window open, no send-all run or step due, no
// read of the Check group under way or waiting for its turn.
bool idle(TForm1 &form);

// Every box the window shows from now on lands in `shown` (emptied first).
void captureBoxes(QList<Shown> &shown);
void releaseBoxes();

// Chooses another port in "Setup" and clicks "OK", as a user does.
void choosePortInSetup(TForm1 &form, const QString &port);

// A suite of the window on the simulated module derives from this and adds
// its tests as private slots. Before every test the boxes are captured and
// the Save and Open dialogs answer nextFile (empty: cancelled); settings the
// window remembers stay in a test folder and are cleared after every test.
class WindowOnSimulator : public QObject
{
    Q_OBJECT

protected:
    QList<Shown> shown;
    QString nextFile;

private:
    // The settings the window remembers and the backups it keeps, in folders
    // of this process alone: suites that run side by side, or one run on its
    // own outside CTest, never share them, nor touch the user's.
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
};

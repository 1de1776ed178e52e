#pragma once

// The real window against the simulated module, as the window suites run it:
// the window opens the port the simulator serves, and its message boxes are
// captured through the message seam instead of being opened.
#include "messages.h"
#include "setup_dialog.h"
#include "shown_box.h"
#include "simulator_process.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTimer>

#include <memory>

inline const Shown kLoadOk{MessageKind::Message, QStringLiteral(" Load OK ")};
inline const Shown kSendOk{MessageKind::Message, QStringLiteral(" Send OK ")};
inline const Shown kNotReady{MessageKind::Message, QStringLiteral(" Not Ready ")};

// CTest names the simulator program; without it these suites cannot run.
inline constexpr char kSimulatorUnnamed[] = "KORVA410_SIM must name the korva410-sim executable (CTest sets it)";
inline bool simulatorNamed() { return !qEnvironmentVariableIsEmpty("KORVA410_SIM"); }

inline std::unique_ptr<TForm1> windowOn(const QString &port)
{
    qputenv("KORVA410_PORT", port.toLocal8Bit());
    auto form = std::make_unique<TForm1>();
    qunsetenv("KORVA410_PORT");
    return form;
}

inline std::unique_ptr<TForm1> windowOn(const SimulatorProcess &sim) { return windowOn(sim.path()); }

inline void click(TForm1 &form, const char *name) { form.findChild<QAbstractButton *>(name)->click(); }

// Every box the window shows from now on lands in `shown` (emptied first).
inline void captureBoxes(QList<Shown> &shown)
{
    shown.clear();
    setMessageSeam([&shown](MessageKind kind, const QString &text) { shown.append({kind, text}); });
}

inline void releaseBoxes() { setMessageSeam({}); }

// Chooses another port in "Setup" and clicks "OK", as a user does.
inline void choosePortInSetup(TForm1 &form, const QString &port)
{
    QTimer::singleShot(0, [port] {
        auto *dialog = qobject_cast<korva::SetupDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->portBox()->lineEdit()->setText(port);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("OK"))
                button->click();
        }
    });
    click(form, "Button_SetCon");
}

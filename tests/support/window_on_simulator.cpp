/*
 * Puts the real window on a named serial port, works its controls by object name, and stands in
 * for its message boxes and file dialogs. The settings and data folders are redirected once,
 * before the first test; the two seams are then set before each test and taken away after it. Both
 * seams refer to members of the suite, so they must not outlive it.
 */
#include "window_on_simulator.h"

#include "com_port.h"
#include "file_dialogs.h"
#include "setup_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

std::unique_ptr<TForm1> windowOn(const QString &port)
{
    korva::LineSettings line;
    line.portName = port;
    auto comPort = std::make_unique<korva::ComPort>();
    comPort->applySettings(line);
    return std::make_unique<TForm1>(std::move(comPort));
}

std::unique_ptr<TForm1> windowOn(const SimulatorProcess &sim) { return windowOn(sim.path()); }

void click(TForm1 &form, const char *name) { form.findChild<QAbstractButton *>(name)->click(); }

QLineEdit *edit(TForm1 &form, const QString &name) { return form.findChild<QLineEdit *>(name); }

bool idle(TForm1 &form)
{
    korva::ModuleSession &session = form.session();
    return !session.isWindowOpen() && !session.sendAllRunning() && !session.sendAllTimer().isEnabled()
        && !form.checkGroup().isBusy();
}

void captureBoxes(QList<Shown> &shown)
{
    shown.clear();
    // The seam keeps a reference to the list, which must live until releaseBoxes or the next
    // capture.
    setMessageSeam([&shown](MessageKind kind, const QString &text) { shown.append({kind, text}); });
}

void releaseBoxes() { setMessageSeam({}); }

void choosePortInSetup(TForm1 &form, const QString &port)
{
    // Queued before the click, so that it runs from the event loop while the modal dialog is up.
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

void WindowOnSimulator::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The folders must be redirected before the clear below, or it would empty the user's own
    // settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    QSettings().clear();
    QVERIFY2(simulatorNamed(), kSimulatorUnnamed);
}

void WindowOnSimulator::init()
{
    captureBoxes(shown);
    nextFile.clear();
    // nextFile is read when a dialog is asked for, so a test may change it between clicks.
    setFileDialogSeam([this](FileDialogKind) { return nextFile; });
}

void WindowOnSimulator::cleanup()
{
    releaseBoxes();
    setFileDialogSeam({});
    QSettings().clear();
}

#include "moc_window_on_simulator.cpp"

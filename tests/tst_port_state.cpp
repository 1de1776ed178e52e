// The port's state in the window: the title names the port and says whether it
// is open, after every open, close, failed port change and unplug, and the
// "Connect"/"Dis Con" pair never shows a closed port as connected.
#include "com_port.h"
#include "font_color.h"
#include "messages.h"
#include "setup_dialog.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "test_terminal.h"

using korva::ComPort;

namespace {

using Terminal = TestTerminal;

// The port is set up but not opened. Ownership passes to the caller and from there to the form.
std::unique_ptr<ComPort> portOn(const QString &name)
{
    auto port = std::make_unique<ComPort>();
    korva::LineSettings settings = port->settings();
    settings.portName = name;
    port->applySettings(settings);
    return port;
}

// Both values go in with one arg() call, so a port name that held "%2" would not be filled in a
// second time.
QString title(const QString &port, const char *state)
{
    return QStringLiteral("Quelmar Vibration Monitoring — %1: %2").arg(port, QLatin1String(state));
}

} // namespace

class TestPortState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aFailedPortChangeInSetupShowsAClosedPort();
    void anUnpluggedPortShowsClosedAndConnectReconnects();

private:
    // The lookup goes by object name and gives null when there is no match, so the names used here
    // must stay those of the form's buttons.
    QAbstractButton *button(TForm1 &form, const char *name)
    {
        return form.findChild<QAbstractButton *>(QLatin1String(name));
    }
    // One set of checks for every way of ending up closed: the port, the title, the button pair
    // and the colour must agree.
    void expectClosed(TForm1 &form, const QString &port)
    {
        QVERIFY(!form.ComPort1().Connected());
        QCOMPARE(form.windowTitle(), title(port, "closed"));
        QVERIFY(button(form, "Button_DisCon")->isChecked());
        QVERIFY(!button(form, "Button_Connect")->isChecked());
        // The plain window text colour means that "Connect" is not highlighted as active.
        QCOMPARE(korva::fontColor(button(form, "Button_Connect")), korva::windowTextColor());
    }

    QStringList m_errors;
};

void TestPortState::init()
{
    m_errors.clear();
    // Only errors are collected; messages of other kinds are dropped. The function captures this
    // test object, so cleanup() takes it out again.
    setMessageSeam([this](MessageKind kind, const QString &text) {
        if (kind == MessageKind::Error)
            m_errors << text;
    });
}

void TestPortState::cleanup() { setMessageSeam({}); }

void TestPortState::aFailedPortChangeInSetupShowsAClosedPort()
{
    Terminal terminal;
    QVERIFY(terminal.ok());
    TForm1 form(portOn(terminal.device));
    // The caption stays without the port, while the window title adds the port and its state.
    QCOMPARE(form.caption(), QStringLiteral("Quelmar Vibration Monitoring"));
    QCOMPARE(form.windowTitle(), title(terminal.device, "closed"));

    button(form, "Button_Connect")->click();
    QVERIFY(form.ComPort1().Connected());
    QCOMPARE(form.windowTitle(), title(terminal.device, "open"));
    QVERIFY(button(form, "Button_Connect")->isChecked());

    // "Setup" renames the open port to one that does not exist: the old port
    // closes, the new one fails to open.
    const QString missing = QStringLiteral("/dev/ttyKORVA410-missing");
    // The click on "Setup" does not return while the dialog is open. The timer is therefore set
    // beforehand and fires inside the dialog's own event loop, where it types the name and presses
    // OK.
    QTimer::singleShot(0, [&missing] {
        auto *dialog = qobject_cast<korva::SetupDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->portBox()->lineEdit()->setText(missing);
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == QLatin1String("OK"))
                b->click();
        }
    });
    button(form, "Button_SetCon")->click();
    // Exactly one message: closing the old port adds none of its own.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.constFirst().contains(QStringLiteral("There is no device %1.").arg(missing)),
             qPrintable(m_errors.constFirst()));
    // The title already names the new port, although it never opened.
    expectClosed(form, missing);
}

void TestPortState::anUnpluggedPortShowsClosedAndConnectReconnects()
{
    // The device is reached through a link, as under /dev/serial/by-id/: when
    // it comes back, the link leads to it again.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("korva-adapter"));
    auto first = std::make_unique<Terminal>();
    QVERIFY(first->ok());
    QVERIFY(QFile::link(first->device, link));
    TForm1 form(portOn(link));
    button(form, "Button_Connect")->click();
    QCOMPARE(form.windowTitle(), title(link, "open"));

    first.reset(); // unplugged
    // The loss is noticed in the event loop, which this wait keeps running for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_errors.size(), 1, 20000);
    QVERIFY2(m_errors.constFirst().contains(QLatin1String("click \"Connect\" to reconnect")),
             qPrintable(m_errors.constFirst()));
    expectClosed(form, link);

    Terminal second; // plugged in again
    QVERIFY(second.ok());
    // The new terminal may have another device name. The old link is removed first because
    // QFile::link does not replace an existing one.
    QVERIFY(QFile::remove(link) && QFile::link(second.device, link));
    button(form, "Button_Connect")->click();
    QVERIFY(form.ComPort1().Connected());
    QCOMPARE(form.windowTitle(), title(link, "open"));
    QVERIFY(button(form, "Button_Connect")->isChecked());
    button(form, "Button_DisCon")->click();
    expectClosed(form, link);
}

// The form and the dialog are widgets and need a QApplication, which QTEST_MAIN supplies and the
// guiless variant does not.
QTEST_MAIN(TestPortState)
#include "tst_port_state.moc"

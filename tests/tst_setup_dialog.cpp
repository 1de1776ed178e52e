// The line-settings dialog: what it opens on, what "OK" applies and what
// "Cancel" leaves alone, driven without a human on the offscreen platform.
#include "setup_dialog.h"

#include "com_port.h"
#include "error.h"
#include "remembered_settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>

using korva::ComPort;
using korva::LineSettings;
using korva::SetupDialog;

namespace {

// Returns the texts in list order, so comparing them checks the order of the choices as well as
// their wording. What stands in the edit line of an editable box is not an item and does not
// appear.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Differs from the "defaults" row below in every field (9600 for 115200, 7 for 8, 2 for 1, Even
// and Hardware for None), so a field that is dropped on the way shows up in the comparison.
LineSettings unusual()
{
    LineSettings s;
    s.portName = QStringLiteral("/dev/ttyKORVA9");
    s.baudRate = 9600;
    s.dataBits = QSerialPort::Data7;
    s.stopBits = QSerialPort::TwoStop;
    s.parity = QSerialPort::EvenParity;
    s.flowControl = QSerialPort::HardwareControl;
    return s;
}

// Once the modal dialog is up: lets `edit` change it, then presses the button
// whose text is `button`.
void whenShown(const QString &button, std::function<void(SetupDialog &)> edit = {})
{
    // The zero timer fires once an event loop runs, which here is the loop of the modal dialog. It
    // must therefore be set before the blocking ShowSetupDialog call. Both arguments are captured
    // by value because this function has returned by then; what `edit` itself captures by
    // reference has to live until the dialog closes.
    QTimer::singleShot(0, [button, edit] {
        auto *dialog = qobject_cast<SetupDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (edit)
            edit(*dialog);
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                // Leaving here keeps the QFAIL below for the case that no button carries the text.
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button %1").arg(button)));
    });
}

} // namespace

// QtTest runs the private slots as tests, in the order declared. Some build a SetupDialog and read
// its boxes directly; the others go through ShowSetupDialog with a ComPort, queueing the edits and
// the button press with whenShown first.
class TestSetupDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionLabelsAndChoices();
    // A slot ending in _data is not a test of its own: QtTest calls it to fill the table whose
    // rows the slot of the same name without the suffix then fetches.
    void opensOnTheCurrentValues_data();
    void opensOnTheCurrentValues();
    void aTypedPortIsTaken();
    void okAppliesAllSix();
    void cancelChangesNothing();
    void okOnAnOpenPortWithAMissingNameRaises();
    void listsThePortsWithTheirDetails();
    void theListIsReadAgainWhenItOpens();
    void aTypedDeviceServerIsShownAndOpened();
    void customAsksForTheRate_data();
    void customAsksForTheRate();
    void okRemembersTheChoiceForTheNextRun();
};

void TestSetupDialog::captionLabelsAndChoices()
{
    SetupDialog dialog(LineSettings{}, {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Setup"));

    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    QStringList labels;
    // Walks the rows from the top, so two swapped rows fail just as a wrong label does.
    for (int row = 0; row < form->rowCount(); ++row) {
        auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        QVERIFY(label);
        labels << label->text();
    }
    QCOMPARE(labels, (QStringList{"Port", "Baud rate", "Data bits", "Stop bits", "Parity", "Flow control"}));

    // "Custom" must stay at index 0: cancelChangesNothing and customAsksForTheRate select it by
    // that index.
    QCOMPARE(itemsOf(dialog.baudBox()),
             (QStringList{"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                          "56000", "57600", "115200", "128000", "256000"}));
    QCOMPARE(itemsOf(dialog.portBox()), (QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}));
    QVERIFY(dialog.portBox()->isEditable());
    QCOMPARE(itemsOf(dialog.dataBitsBox()), (QStringList{"5", "6", "7", "8"}));
    QCOMPARE(itemsOf(dialog.parityBox()), (QStringList{"None", "Odd", "Even", "Mark", "Space"}));
    QCOMPARE(itemsOf(dialog.flowControlBox()), (QStringList{"None", "Hardware", "Software"}));

    QStringList buttons;
    for (const QPushButton *b : dialog.findChildren<QPushButton *>())
        buttons << b->text();
    // The order of buttons in a dialog depends on the platform's style, so the texts are sorted
    // before they are compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Cancel", "OK"}));
}

void TestSetupDialog::opensOnTheCurrentValues_data()
{
    QTest::addColumn<LineSettings>("current");
    // The expected texts stand in the order port, baud rate, data bits, stop bits, parity, flow
    // control, the same order in which the test collects them from the boxes.
    QTest::addColumn<QStringList>("shown");

    LineSettings defaults;
    // Set explicitly so that the row does not depend on the default port name; the other five
    // values are the defaults of LineSettings.
    defaults.portName = QStringLiteral("/dev/ttyS0");
    QTest::newRow("defaults") << defaults << QStringList{"/dev/ttyS0", "115200", "8", "1", "None", "None"};
    // This port is not among the two the test offers, yet the dialog has to show it rather than
    // fall back to a listed one.
    QTest::newRow("unusual") << unusual() << QStringList{"/dev/ttyKORVA9", "9600", "7", "2", "Even", "Hardware"};
    LineSettings custom = defaults;
    // CustomBaud stands in the settings in place of a rate and is shown as the text "Custom".
    custom.baudRate = LineSettings::CustomBaud;
    custom.stopBits = QSerialPort::OneAndHalfStop;
    custom.parity = QSerialPort::SpaceParity;
    custom.flowControl = QSerialPort::SoftwareControl;
    QTest::newRow("custom") << custom << QStringList{"/dev/ttyS0", "Custom", "8", "1.5", "Space", "Software"};
}

void TestSetupDialog::opensOnTheCurrentValues()
{
    QFETCH(LineSettings, current);
    QFETCH(QStringList, shown);

    SetupDialog dialog(current, {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")});
    const QStringList actual{dialog.portBox()->currentText(),     dialog.baudBox()->currentText(),
                             dialog.dataBitsBox()->currentText(), dialog.stopBitsBox()->currentText(),
                             dialog.parityBox()->currentText(),   dialog.flowControlBox()->currentText()};
    QCOMPARE(actual, shown);
    // Reading the untouched dialog gives back what it opened on.
    QCOMPARE(dialog.settings(), current);
}

void TestSetupDialog::aTypedPortIsTaken()
{
    SetupDialog dialog(LineSettings{}, {QStringLiteral("/dev/ttyS0")});
    // Setting the edit line's text stands for typing. The blanks around the path must be gone in
    // settings(), while the path itself is kept.
    dialog.portBox()->lineEdit()->setText(QStringLiteral("  /tmp/korva410-sim  "));
    QCOMPARE(dialog.settings().portName, QStringLiteral("/tmp/korva410-sim"));
    // Picking a list entry puts its text over what was typed, and settings() follows.
    dialog.portBox()->setCurrentIndex(0);
    QCOMPARE(dialog.settings().portName, QStringLiteral("/dev/ttyS0"));
}

void TestSetupDialog::okAppliesAllSix()
{
    ComPort port;
    const LineSettings wanted = unusual();
    // Capturing `wanted` by reference is sound because ShowSetupDialog, called below in the same
    // scope, runs this edit before it returns.
    whenShown(QStringLiteral("OK"), [&wanted](SetupDialog &dialog) {
        dialog.portBox()->lineEdit()->setText(wanted.portName);
        dialog.baudBox()->setCurrentText(QStringLiteral("9600"));
        dialog.dataBitsBox()->setCurrentText(QStringLiteral("7"));
        dialog.stopBitsBox()->setCurrentText(QStringLiteral("2"));
        dialog.parityBox()->setCurrentText(QStringLiteral("Even"));
        dialog.flowControlBox()->setCurrentText(QStringLiteral("Hardware"));
    });
    QVERIFY(korva::ShowSetupDialog(port));
    QCOMPARE(port.settings(), wanted);
    QVERIFY(!port.Connected()); // a closed port stays closed

    // The next dialog opens on what was applied.
    whenShown(QStringLiteral("OK"), [&wanted](SetupDialog &dialog) { QCOMPARE(dialog.settings(), wanted); });
    QVERIFY(korva::ShowSetupDialog(port));
}

void TestSetupDialog::cancelChangesNothing()
{
    ComPort port;
    const LineSettings before = port.settings();
    whenShown(QStringLiteral("Cancel"), [](SetupDialog &dialog) {
        dialog.portBox()->lineEdit()->setText(QStringLiteral("/dev/ttyKORVA7"));
        // Index 0 is "Custom". Setting the index from code does not emit activated(), the signal
        // customAsksForTheRate sends by hand to bring up the question for the rate.
        dialog.baudBox()->setCurrentIndex(0);
        dialog.parityBox()->setCurrentText(QStringLiteral("Odd"));
    });
    QVERIFY(!korva::ShowSetupDialog(port));
    QCOMPARE(port.settings(), before);
}

void TestSetupDialog::okOnAnOpenPortWithAMissingNameRaises()
{
    // A terminal of the test's own to open the port on.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The other end of a pseudo-terminal can be opened only after grantpt and unlockpt have
    // succeeded on the master.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    // ptsname may return a static buffer that a later call overwrites, so the name is copied into
    // a QString.
    const QString device = QString::fromLocal8Bit(::ptsname(master));
    const int keep = ::open(::ptsname(master), O_RDWR | O_NOCTTY); // keeps the terminal up
    QVERIFY(keep >= 0);

    ComPort port;
    LineSettings settings = port.settings();
    settings.portName = device;
    port.applySettings(settings);
    port.Open();
    QVERIFY(port.Connected());

    const QString missing = QStringLiteral("/dev/ttyKORVA410-missing");
    whenShown(QStringLiteral("OK"), [&missing](SetupDialog &dialog) { dialog.portBox()->lineEdit()->setText(missing); });
    // Without the flag the test would also pass if ShowSetupDialog returned normally, since the
    // check in the catch block would then simply be skipped.
    bool raised = false;
    try {
        korva::ShowSetupDialog(port);
    } catch (const korva::Error &error) {
        raised = true;
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
    }
    QVERIFY(raised);
    // After the failed move the port is closed and keeps the new name; it does not go back to the
    // terminal it had open.
    QVERIFY(!port.Connected());
    QCOMPARE(port.settings().portName, missing);
    ::close(keep);
    ::close(master);
}

namespace {

// The first port lacks the last two details and the second has all of them, so both blank and
// filled columns are covered. The fields come in the order of the list's columns.
const QList<korva::PortInfo> kPorts{
    {QStringLiteral("/dev/ttyS0"), QStringLiteral("16550A-compatible COM port"), {}, {}},
    {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB-Serial Controller"), QStringLiteral("Prolific Technology Inc."),
     QStringLiteral("A9XK2L")},
};

// Reads across the columns of the box's model, where itemsOf reads down the one column the box
// displays. A cell without data gives an empty string.
QStringList rowOf(const QComboBox *box, int row)
{
    QStringList texts;
    for (int column = 0; column < box->model()->columnCount(); ++column)
        texts << box->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

void TestSetupDialog::listsThePortsWithTheirDetails()
{
    SetupDialog dialog(LineSettings{}, kPorts);
    QCOMPARE(dialog.portBox()->count(), 2);
    QCOMPARE(rowOf(dialog.portBox(), 0), (QStringList{"/dev/ttyS0", "16550A-compatible COM port", "", ""}));
    QCOMPARE(rowOf(dialog.portBox(), 1),
             (QStringList{"/dev/ttyUSB0", "USB-Serial Controller", "Prolific Technology Inc.", "A9XK2L"}));
    // Columns count from 0, so 3 is the fourth and last one.
    QCOMPARE(dialog.portBox()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Serial number"));

    // The chosen port's details under the list; a typed path is used as typed.
    dialog.portBox()->setCurrentIndex(1);
    QCOMPARE(dialog.portBox()->currentText(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(dialog.portDetails()->text(),
             QStringLiteral("USB-Serial Controller, Prolific Technology Inc., serial number A9XK2L"));
    QCOMPARE(dialog.settings().portName, QStringLiteral("/dev/ttyUSB0"));
    dialog.portBox()->lineEdit()->setText(QStringLiteral("/tmp/korva410-sim"));
    QCOMPARE(dialog.portDetails()->text(), QStringLiteral("Not in the system's list: used as typed"));
    QCOMPARE(dialog.settings().portName, QStringLiteral("/tmp/korva410-sim"));
}

void TestSetupDialog::aTypedDeviceServerIsShownAndOpened()
{
    QTcpServer first;
    QTcpServer second;
    // No port number is given, so the system picks a free one for each server. That is why the
    // names can be put together only after listen() has succeeded.
    QVERIFY(first.listen(QHostAddress::LocalHost) && second.listen(QHostAddress::LocalHost));
    const QString firstName = QStringLiteral("tcp://127.0.0.1:%1").arg(first.serverPort());
    const QString secondName = QStringLiteral("tcp://127.0.0.1:%1").arg(second.serverPort());

    SetupDialog dialog(LineSettings{}, kPorts);
    dialog.portBox()->lineEdit()->setText(secondName);
    QCOMPARE(dialog.portDetails()->text(),
             QStringLiteral("Serial device server at 127.0.0.1:%1 (raw TCP); its line settings are the server's")
                 .arg(second.serverPort()));
    // 300 is above 255, the largest value a part of an IPv4 address can have. The message must
    // name the host alone, without the scheme or the port number.
    dialog.portBox()->lineEdit()->setText(QStringLiteral("tcp://10.0.0.300:4001"));
    QVERIFY2(dialog.portDetails()->text().contains(QLatin1String("'10.0.0.300' is not an IPv4 address")),
             qPrintable(dialog.portDetails()->text()));

    // "OK" on an open port moves it to the server typed.
    ComPort port;
    LineSettings settings = port.settings();
    settings.portName = firstName;
    port.applySettings(settings);
    port.Open();
    QVERIFY(first.waitForNewConnection(10000));
    whenShown(QStringLiteral("OK"), [&secondName](SetupDialog &shown) { shown.portBox()->lineEdit()->setText(secondName); });
    QVERIFY(korva::ShowSetupDialog(port));
    QVERIFY(port.Connected());
    QCOMPARE(port.settings().portName, secondName);
    // The name in the settings does not prove a connection; the second server seeing one arrive
    // does.
    QVERIFY(second.waitForNewConnection(10000));
}

void TestSetupDialog::theListIsReadAgainWhenItOpens()
{
    // Starts with the first port alone, so a count of 2 further down can come only from the port
    // source.
    SetupDialog dialog(LineSettings{}, kPorts.mid(0, 1));
    int reads = 0;
    dialog.setPortSource([&reads] {
        ++reads;
        return kPorts; // an adapter was plugged in meanwhile
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.portBox()->lineEdit()->setText(QStringLiteral("/dev/pts/7"));
    QCOMPARE(dialog.portBox()->count(), 1);
    dialog.portBox()->showPopup();
    // One read in total after the first opening: setting the source, showing the dialog and typing
    // a path caused none.
    QCOMPARE(reads, 1);
    QCOMPARE(dialog.portBox()->count(), 2);
    QCOMPARE(rowOf(dialog.portBox(), 1).constFirst(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(dialog.portBox()->currentText(), QStringLiteral("/dev/pts/7")); // what was typed stays
    dialog.portBox()->hidePopup();
    dialog.portBox()->showPopup();
    // The second opening reads the ports anew instead of reusing the first result.
    QCOMPARE(reads, 2);
    dialog.portBox()->hidePopup();
}

void TestSetupDialog::customAsksForTheRate_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a rate of its own") << true << 250000 << "250000";
    QTest::newRow("a standard rate") << true << 9600 << "9600";
    // 115200 is the rate shown before the question, so cancelling has to bring it back in the box
    // and in settings().
    QTest::newRow("cancelled") << false << 115200 << "115200";
}

void TestSetupDialog::customAsksForTheRate()
{
    QFETCH(bool, answered);
    QFETCH(int, rate);
    QFETCH(QString, shown);

    SetupDialog dialog(LineSettings{}, kPorts);
    QString question;
    // Queued before activated() is emitted, because the question blocks in its own event loop
    // until this lambda closes it. Had it not come up, `question` would still be empty and the
    // comparison below would fail.
    QTimer::singleShot(0, [&] {
        auto *ask = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(ask);
        question = ask->labelText();
        QCOMPARE(ask->intValue(), 115200); // starts on the rate shown before
        // In the cancelled row 1200 is entered and then rejected. It differs from the expected
        // 115200, so a value taken over in spite of the cancel would be noticed.
        ask->setIntValue(answered ? rate : 1200);
        answered ? ask->accept() : ask->reject();
    });
    dialog.baudBox()->setCurrentIndex(0);
    Q_EMIT dialog.baudBox()->activated(0); // as the user's choice of "Custom"
    QCOMPARE(question, QStringLiteral("Baud rate (bits per second):"));
    // 250000 is not among the standard rates and still has to be shown as a number, not as
    // "Custom"; 9600 is one of them and reads the same as if picked from the list.
    QCOMPARE(dialog.baudBox()->currentText(), shown);
    QCOMPARE(dialog.settings().baudRate, rate);
    QCOMPARE(dialog.baudBox()->findText(QStringLiteral("Custom")), 0); // still offered
}

void TestSetupDialog::okRemembersTheChoiceForTheNextRun()
{
    // Earlier tests press "OK" as well, which stores their settings, so the store is emptied to
    // start from a known state.
    QSettings().clear();
    QCOMPARE(korva::loadLineSettings(QSettings()), LineSettings{}); // nothing remembered yet

    ComPort port;
    const LineSettings wanted = unusual();
    whenShown(QStringLiteral("OK"), [&wanted](SetupDialog &dialog) { dialog.setSettings(wanted); });
    QVERIFY(korva::ShowSetupDialog(port));
    // Loads through a fresh QSettings object, as a next run would, rather than asking the port or
    // the dialog.
    QCOMPARE(korva::loadLineSettings(QSettings()), wanted);

    // Cancel forgets nothing and remembers nothing.
    whenShown(QStringLiteral("Cancel"), [](SetupDialog &dialog) { dialog.setSettings(LineSettings{}); });
    QVERIFY(!korva::ShowSetupDialog(port));
    QCOMPARE(korva::loadLineSettings(QSettings()), wanted);
}

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(TestSetupDialog)
#include "tst_setup_dialog.moc"

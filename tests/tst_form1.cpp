/*
 * Drives the complete main window through its named controls and checks what a user would see.
 * makeForm puts a window on a fake port, and child and click reach its controls by object name.
 * Before a test runs, init sends message boxes into shown and file dialogs to nextFileName, so
 * nothing modal blocks the run. Tests that talk to the module queue answers on the fake port
 * first, then click, then use the QTRY_ macros to run the event loop until the timers have done
 * their work. Tests that compare shown as a complete list also fail on one box too many.
 */
#include "error.h"
#include "fake_port.h"
#include "font_color.h"
#include "messages.h"
#include "shown_box.h"
#include "settings_fields.h"
#include "startup.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;

// The main window as a whole: its construction, its handlers' wiring and what
// a user sees of them. The window talks to a fake port; boxes and file
// dialogs are captured.
class TestForm1 : public QObject
{
    Q_OBJECT

    QList<Shown> shown;
    // What the next captured file dialog returns, for save and open alike; an empty name stands
    // for a cancelled dialog. It is not reset between tests, so a test that opens a dialog sets it
    // first.
    QString nextFileName;

    // The window owns the fake port. The pointer handed out through port is a borrowed one for
    // queuing answers and reading calls, and it is good only as long as the returned form lives.
    std::unique_ptr<TForm1> makeForm(FakePort **port = nullptr)
    {
        auto fake = std::make_unique<FakePort>();
        // Taken before the move below, after which fake is null.
        if (port)
            *port = fake.get();
        return std::make_unique<TForm1>(std::move(fake));
    }

    // Finds a control at any depth below the form. A wrong name or a type that does not match ends
    // the whole run in qFatal, so callers use the result without a null check.
    template <typename T>
    static T *child(TForm1 &form, const QString &name)
    {
        T *w = form.findChild<T *>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Works on a window that was not shown, since click() needs no mouse event. A disabled button
    // ignores it, and a checkable one changes its state as with a real press.
    static void click(TForm1 &form, const QString &name) { child<QAbstractButton>(form, name)->click(); }

private Q_SLOTS:
    void init()
    {
        shown.clear();
        // Boxes are appended in the order they come, so a test can compare both their order and
        // their number.
        setMessageSeam([this](MessageKind kind, const QString &text) { shown.append({kind, text}); });
        setFileDialogSeam([this](FileDialogKind) { return nextFileName; });
    }

    void cleanup()
    {
        // Both seams hold lambdas that capture this test object. QtTest calls cleanup after a
        // failed test too, so a failure does not leave them in place for the next one.
        setMessageSeam({});
        setFileDialogSeam({});
    }

    void startupState()
    {
        auto form = makeForm();
        // The caption, then the port's state (a fake port has no device name).
        QCOMPARE(form->caption(), QStringLiteral("Quelmar Vibration Monitoring"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Quelmar Vibration Monitoring — port: closed"));
        for (int n = 1; n <= 4; ++n) {
            auto *unit = child<QComboBox>(*form, QStringLiteral("ComboBox_Unit_Ch%1").arg(n));
            QCOMPARE(unit->currentIndex(), 0);
            QCOMPARE(unit->currentText(), QStringLiteral("mm/s RMS"));
        }
        QCOMPARE(child<QComboBox>(*form, "ComboBox_Cnt_Rpm")->currentText(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(*form, "ComboBox_EvCnt")->currentText(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>(*form, "ComboBox_Com_Baud_S1")->currentText(), QStringLiteral("b9600"));
        QCOMPARE(child<QComboBox>(*form, "ComboBox_Com_Parity_S1")->currentText(), QStringLiteral("NON"));
        // No change handler ran at start-up: the scale fields keep their texts.
        QCOMPARE(child<QLineEdit>(*form, "Edit_Max_Ch1")->text(), QStringLiteral("25.0"));
        QCOMPARE(child<QLineEdit>(*form, "Edit_Min_Ch1")->text(), QStringLiteral("0.1"));
        QVERIFY(!child<QLineEdit>(*form, "Edit_Serial_Nu_Ch1")->isEnabled());
        QVERIFY(child<QAbstractButton>(*form, "Button_DisCon")->isChecked());
        QVERIFY(!child<QAbstractButton>(*form, "Button_Connect")->isChecked());
        // Idle timers show that building the window starts no exchange with the module by itself.
        QVERIFY(!form->session().replyTimer().isEnabled());
        QVERIFY(!form->session().sendAllTimer().isEnabled());
        QVERIFY(shown.isEmpty());
    }

    // The table is 24 rows of 40 entries, one row for a kind of control and one column for a
    // channel, so row f and channel c sit at 40 * f + c. Six send buttons follow the rows.
    void controlTable()
    {
        auto form = makeForm();
        const char *prefixes[24] = {"Edit_Name_Ch", "ComboBox_Used_Ch", "ComboBox_Inp_Type", "CheckBox_SS_Ch",
                                    "CheckBox_ST_Ch", "ComboBox_Unit_Ch", "ComboBox_VChk_Ch", "Edit_Damger_Ch",
                                    "Edit_Alert_Ch", "Edit_Damger1_Ch", "Edit_Alert1_Ch", "Edit_Damger2_Ch",
                                    "Edit_Alert2_Ch", "ComboBox_Relay_Ch", "ComboBox_Atype_Ch", "Edit_Dtyme_Ch",
                                    "ComboBox_Ttype_Ch", "Edit_Ttyme_Ch", "Edit_Max_Ch", "Edit_Min_Ch",
                                    "Edit_Scale_Ch", "Edit_Offset_Ch", "Edit_Curr_Max_Ch", "Edit_Curr_Min_Ch"};
        int filled = 0;
        for (int f = 0; f < 24; ++f) {
            for (int c = 0; c < 40; ++c) {
                QWidget *entry = form->ControlTable[std::size_t(40 * f + c)];
                if (c < 4) {
                    QVERIFY(entry);
                    QCOMPARE(entry->objectName(), QLatin1String(prefixes[f]) + QString::number(c + 1));
                    ++filled;
                } else {
                    // Rows keep their width of 40 although four channels exist; the other 36
                    // entries must be null, so code walking a row has to test for that.
                    QVERIFY(!entry);
                }
            }
        }
        for (int j = 0; j < 6; ++j) {
            // The buttons start right after the rows: 24 * 40 = 960, so Button_Send1 is entry 960
            // and Button_Send6 is entry 965.
            QCOMPARE(form->ControlTable[std::size_t(960 + j)]->objectName(), QStringLiteral("Button_Send%1").arg(j + 1));
            ++filled;
        }
        // 24 rows with 4 channels give 96 controls, and the 6 buttons make 102.
        QCOMPARE(filled, 102);
        // A spot check of the index sum: 762 = 40 * 19 + 2, which is row 19 (Edit_Min_Ch) and the
        // third column.
        QCOMPARE(form->ControlTable[762]->objectName(), QStringLiteral("Edit_Min_Ch3"));
    }

    void serialNumberUnlocks()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        auto *serial = child<QLineEdit>(*form, "Edit_Serial_Nu_Ch1");
        auto *label = child<QWidget>(*form, "Label6");
        // The label is clicked with mouse events rather than through click(), so the window is
        // shown first.
        form->show();
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(serial->isEnabled());
        // The second click guards against a toggle: once unlocked, the field stays enabled.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(serial->isEnabled());
        // A load from the module writes the text and leaves the field enabled.
        form->load_disp();
        QVERIFY(serial->isEnabled());
        QVERIFY(shown.isEmpty());
    }

    void sendWithClosedPortPacksThenReports()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        // 150 is a value the packing does not accept for this field, which makes the reset to 0
        // below a visible trace that packing took place.
        child<QLineEdit>(*form, "Edit_Curr_Min_Ch2")->setText("150");
        click(*form, "Button_Send2");
        QCOMPARE(shown, (QList<Shown>{{MessageKind::Message, " Com Port Not Connect "}}));
        // The packing ran first: the clamp reset the edit.
        QCOMPARE(child<QLineEdit>(*form, "Edit_Curr_Min_Ch2")->text(), QStringLiteral("0"));
        // The first staged byte shows that the packet was built even though it went nowhere. The
        // casts give both sides of QCOMPARE the same type, which it requires.
        QCOMPARE(int(form->link().ChannelStaging[0]), int('T'));
        QVERIFY(port->calls.isEmpty());
    }

    void conversionErrorIsShownLikeTheApplicationDoes()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        child<QLineEdit>(*form, "Edit_Damger1_Ch3")->setText("8,0x");
        click(*form, "Button_Send3");
        // The port is closed here as well, yet the conversion error is the one box: the text is
        // converted before the port is looked at, and the error stops the send.
        QCOMPARE(shown, (QList<Shown>{{MessageKind::Error, "'8,0x' is not a valid floating point value."}}));
        child<QLineEdit>(*form, "Edit_Node1")->setText("");
        click(*form, "Button_Send6");
        // shown now holds the boxes of both clicks, so the newest is compared. An empty integer
        // field is an error and is not read as 0.
        QCOMPARE(shown.last(), (Shown{MessageKind::Error, "'' is not a valid integer value."}));
        QVERIFY(port->calls.isEmpty());
    }

    // The rows pin the rule for ending a message: a full stop is added after a letter or a digit
    // and after nothing else. "code 5" becomes "code 5.", while a closing quote, a bang, a blank
    // or an empty text stays as it is.
    void exceptionText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "Port busy" << "Port busy.";
        QTest::newRow("full stop") << "Port busy." << "Port busy.";
        QTest::newRow("blank") << "Port busy " << "Port busy ";
        QTest::newRow("bang") << "Port busy!" << "Port busy!";
        QTest::newRow("quote") << "'x'" << "'x'";
        QTest::newRow("digit") << "code 5" << "code 5.";
        QTest::newRow("empty") << "" << "";
    }

    void exceptionText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        // The leading :: is needed because this test slot has the same name and would hide the
        // free function.
        QCOMPARE(::exceptionText(message), text);
    }

    // The icon is built into the program (a resource a static library drops
    // silently when it is not linked in).
    void applicationIconIsBuiltIn()
    {
        const QIcon icon = applicationIcon();
        // An icon whose resource is missing reports no sizes at all, so this comparison catches
        // the dropped resource, and also a single size left out.
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        QCOMPARE(icon.pixmap(48).size(), QSize(48, 48));
    }

    void errorEscapingConstructionEndsTheProgram()
    {
        // The return type is spelled out because the lambda only throws; deduced, it would be void
        // and would not fit a builder of a widget.
        const int code = runApplication([&]() -> std::unique_ptr<QWidget> {
            throw korva::Error("The window could not be built");
        });
        QCOMPARE(code, 0);
        // The error must leave no half-built window on the screen.
        for (const QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        // The full stop is not in the thrown text. It comes from the rule that exceptionText
        // tests, so this path goes through it too.
        QCOMPARE(shown, (QList<Shown>{{MessageKind::Error, "The window could not be built."}}));
    }

    void connectLoadsAndShowsTheModulesSettings()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        QByteArray image(464, '\0');
        // Six bytes replace six, so the image keeps its 464 bytes and the offsets behind the name
        // do not move.
        image.replace(36, 6, "Fan 01");
        // 200 is above 127, so it is negative where char is signed. Edit_Node1 showing "200" below
        // proves that the byte is read as unsigned.
        image[10] = char(200);
        // Queued before the click, because connecting sends the one-byte request 0x23 at once.
        port->answer(QByteArray(1, 0x23), image);

        click(*form, "Button_Connect");
        QVERIFY(port->Connected());
        QCOMPARE(port->customBaudRate(), 115200);
        QCOMPARE(writesIn(port->calls), (QList<QByteArray>{QByteArray(1, 0x23)}));
        QVERIFY(child<QAbstractButton>(*form, "Button_Connect")->isChecked());
        QVERIFY(!child<QAbstractButton>(*form, "Button_DisCon")->isChecked());
        // The complete reply is in the buffer while no box has come yet. The result is told some
        // time after the last byte, so a test that wants it has to wait for the box and not for
        // the byte count.
        QTRY_COMPARE(form->session().replyBuffer().size(), 464);
        QVERIFY(shown.isEmpty());

        QTRY_COMPARE(shown, (QList<Shown>{{MessageKind::Message, " Load OK "}}));
        QCOMPARE(child<QLineEdit>(*form, "Edit_Name_Ch1")->text(), QStringLiteral("Fan 01"));
        QCOMPARE(child<QLineEdit>(*form, "Edit_Node1")->text(), QStringLiteral("200"));
        QCOMPARE(fontColor(child<QWidget>(*form, "Button_Connect")), QColor(0, 255, 0));

        // Connect on an open port writes nothing and does not reload.
        click(*form, "Button_Connect");
        QCOMPARE(writesIn(port->calls).size(), 1);
        QVERIFY(!form->session().replyTimer().isEnabled());

        // Dis Con closes and turns the indicator back; a second one changes nothing.
        click(*form, "Button_DisCon");
        QVERIFY(!port->Connected());
        QCOMPARE(fontColor(child<QWidget>(*form, "Button_Connect")), windowTextColor());
        QVERIFY(child<QAbstractButton>(*form, "Button_DisCon")->isChecked());
        click(*form, "Button_DisCon");
        // Still the single " Load OK " box from the first connect: neither the repeated connect
        // nor the two disconnects told the user anything.
        QCOMPARE(shown.size(), 1);
    }

    void failedOpenShowsTheErrorAndKeepsConnectDown()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        port->failOpen = true;
        click(*form, "Button_Connect");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, MessageKind::Error);
        QVERIFY(!port->Connected());
        QVERIFY(port->calls.isEmpty());
        // The pressed state follows the click and the font colour follows the port. After a failed
        // open the button is down but keeps the plain text colour, so the colour is what tells a
        // connection.
        QVERIFY(child<QAbstractButton>(*form, "Button_Connect")->isChecked());
        QCOMPARE(fontColor(child<QWidget>(*form, "Button_Connect")), windowTextColor());
    }

    void disConDuringAReplyWindowDropsIt()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        // A module is read before the first write to it.
        port->answer(QByteArray(1, 0x23), QByteArray(464, '\0'));
        click(*form, "Button_Connect");
        QTRY_COMPARE(shown, (QList<Shown>{{MessageKind::Message, " Load OK "}}));
        // Emptied so that the check at the end sees only boxes that came after the load.
        shown.clear();
        port->answer(QByteArray(1, 0x24), QByteArray(1, 0x06));
        click(*form, "Button_Send1");
        // Waits until the one-byte answer has arrived but its reply window is still running, which
        // is the moment the disconnect has to hit.
        QTRY_COMPARE(form->session().replyBuffer().size(), 1);
        click(*form, "Button_DisCon");
        QVERIFY(!form->session().replyTimer().isEnabled());
        // In readBackRefusedByThePortIsShown the same exchange goes on to transmit data. Here the
        // disconnect stops the timer first, so the answer already received has no effect.
        QCOMPARE(transmittedIn(port->calls), QByteArray());
        QVERIFY(shown.isEmpty());
    }

    // A read-back the port refuses to write is told as the error it is; the
    // error never leaves the timer that started the read-back.
    void readBackRefusedByThePortIsShown()
    {
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        port->answer(QByteArray(1, 0x23), QByteArray(464, '\0'));
        click(*form, "Button_Connect");
        QTRY_COMPARE(shown, (QList<Shown>{{MessageKind::Message, " Load OK "}}));
        shown.clear();
        auto *verify = child<QCheckBox>(*form, "CheckBox_Verify_Send");
        verify->setChecked(true);
        // QCOMPARE and the QTRY_ macros return from the function on failure, and the guard unticks
        // the box then as well. It is declared after form, so it runs while the check box still
        // exists.
        const auto untick = qScopeGuard([verify] { verify->setChecked(false); });
        port->answer(QByteArray(1, 0x24), QByteArray(1, 0x06));
        click(*form, "Button_Send1");
        QTRY_VERIFY(!transmittedIn(port->calls).isEmpty());
        // Set only after the data has gone out. Set earlier, it would make the send itself fail,
        // and the read-back would not be reached.
        port->failWrite = true;

        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, MessageKind::Error);
        // The refused write must also end the operation; a group left busy would outlast the error
        // box.
        QVERIFY(!form->checkGroup().isBusy());
        // The load's 0x23 and the send's 0x24; the refused read-back adds no write.
        QCOMPARE(writesIn(port->calls).size(), 2);
    }

    void deviceGoneShowsThePortClosed_data()
    {
        QTest::addColumn<bool>("duringWrite");
        QTest::newRow("a write finds it gone") << true;
        QTest::newRow("the line fails between commands") << false;
    }

    // However the port closes under the window, "Connect" stops showing a
    // connection and the error is the one box.
    void deviceGoneShowsThePortClosed()
    {
        QFETCH(bool, duringWrite);
        FakePort *port = nullptr;
        auto form = makeForm(&port);
        port->answer(QByteArray(1, 0x23), QByteArray(464, '\0'));
        click(*form, "Button_Connect");
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(fontColor(child<QWidget>(*form, "Button_Connect")), QColor(0, 255, 0));

        // Two ways to lose the device: a write that fails and closes the port with it, or a port
        // that vanishes while nothing is being sent.
        if (duringWrite) {
            port->failureClosesPort = true;
            port->failWrite = true;
            click(*form, "Button_All_Load");
        } else {
            port->vanish();
        }
        // Compared without waiting, because the error comes within the click or the vanish() call.
        // The two boxes are " Load OK " and the error.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().kind, MessageKind::Error);
        QVERIFY(!port->Connected());
        QCOMPARE(fontColor(child<QWidget>(*form, "Button_Connect")), windowTextColor());
        // Unlike after a failed open, the pressed button moves to Button_DisCon here.
        QVERIFY(child<QAbstractButton>(*form, "Button_DisCon")->isChecked());
        QVERIFY(!child<QAbstractButton>(*form, "Button_Connect")->isChecked());
    }

    void typedUnitLocksTheScaleFields()
    {
        auto form = makeForm();
        form->show();
        auto *unit = child<QComboBox>(*form, "ComboBox_Unit_Ch2");
        unit->setFocus();
        // The typed keys must replace the preset "mm/s RMS" and not be added to it.
        unit->lineEdit()->selectAll();
        QTest::keyClicks(unit, "C(PT100)");
        // Typed text selects no list entry, so the rule for the scale fields has to go by the text
        // and not by the index.
        QCOMPARE(unit->currentIndex(), -1);
        const QStringList names{"Edit_Max_Ch2", "Edit_Min_Ch2", "Edit_Scale_Ch2", "Edit_Offset_Ch2"};
        const QStringList values{"215", "-38", "120", "-20"};
        const QColor buttonFace = QApplication::palette().color(QPalette::Button);
        for (int k = 0; k < 4; ++k) {
            auto *field = child<QLineEdit>(*form, names[k]);
            QCOMPARE(field->text(), values[k]);
            QVERIFY(!field->isEnabled());
            // The colour is changed in the palette's Active group, so the grey is set on the field
            // and does not merely come from its being disabled.
            QCOMPARE(field->palette().color(QPalette::Active, QPalette::Base), buttonFace);
        }
        QVERIFY(child<QLineEdit>(*form, "Edit_Max_Ch1")->isEnabled());
        // The input-type selector applies the rule of its own channel (Tag 1).
        QTest::keyClicks(unit, "x");
        QVERIFY(child<QLineEdit>(*form, "Edit_Max_Ch2")->isEnabled());
        QCOMPARE(child<QLineEdit>(*form, "Edit_Max_Ch2")->palette().color(QPalette::Active, QPalette::Base),
                 QApplication::palette().color(QPalette::Base));
        // This leaves a matching unit beside unlocked fields, so the lock seen at the end can come
        // only from the input-type selector.
        unit->setEditText("C(PT100)"); // set from code: no handler runs
        QVERIFY(child<QLineEdit>(*form, "Edit_Max_Ch2")->isEnabled());
        auto *inputType = child<QComboBox>(*form, "ComboBox_Inp_Type2");
        inputType->setFocus();
        QTest::keyClick(inputType, Qt::Key_Down);
        QVERIFY(!child<QLineEdit>(*form, "Edit_Max_Ch2")->isEnabled());
    }

    void fileDialogsSettings_data()
    {
        QTest::addColumn<FileDialogKind>("kind");
        QTest::newRow("save") << FileDialogKind::Save;
        QTest::newRow("open") << FileDialogKind::Open;
    }

    // One filter entry shown as "*.dat", the name box starting with "*.dat",
    // no extension added to what the user types, no question before replacing.
    void fileDialogsSettings()
    {
        QFETCH(FileDialogKind, kind);
        QFileDialog dialog;
        // The name box is looked up as a child widget below, and a native dialog has no such
        // child.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        configureFileDialog(dialog, kind, FileDialogSettings{});
        QCOMPARE(dialog.nameFilters(), QStringList{"*.dat"});
        // The dialog itself adds nothing; ".dat" is added when saving, as
        // saveAddsDatToANameWithoutExtension checks.
        QCOMPARE(dialog.defaultSuffix(), QString());
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog.acceptMode(), kind == FileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // The object name Qt gives the name box inside its own dialog.
        auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("*.dat"));
    }

    void saveAndOpenThroughTheDialogs()
    {
        QTemporaryDir dir;
        auto form = makeForm();
        child<QLineEdit>(*form, "Edit_Name_Ch4")->setText("Gearbox DE");
        child<QCheckBox>(*form, "CheckBox_Temp_Type")->setChecked(true);
        nextFileName = dir.filePath("pump.dat");
        click(*form, "SpeedButton2");
        QVERIFY(QFile::exists(nextFileName));

        // A second window starts from its defaults, so the values found in it can come only from
        // the file.
        auto other = makeForm();
        click(*other, "SpeedButton3");
        QCOMPARE(child<QLineEdit>(*other, "Edit_Name_Ch4")->text(), QStringLiteral("Gearbox DE"));
        QVERIFY(child<QCheckBox>(*other, "CheckBox_Temp_Type")->isChecked());

        // Cancelled dialogs do nothing.
        nextFileName.clear();
        click(*other, "SpeedButton3");
        click(*other, "SpeedButton2");
        // Covers the successful save and open above as well: both end without a box.
        QVERIFY(shown.isEmpty());

        // A file that cannot be opened says so, naming it.
        nextFileName = dir.filePath("missing.dat");
        click(*other, "SpeedButton3");
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.contains("missing.dat"));
    }

    // A name typed without an extension is saved with ".dat", and so Open's
    // "*.dat" lists it; a name with one is kept as typed.
    void saveAddsDatToANameWithoutExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "pump3" << "pump3.dat";
        QTest::newRow("dat") << "pump3.dat" << "pump3.dat";
        QTest::newRow("another extension") << "pump3.txt" << "pump3.txt";
        // A final dot counts as no extension and is not doubled: "pump3." becomes "pump3.dat" and
        // not "pump3..dat".
        QTest::newRow("a final dot") << "pump3." << "pump3.dat";
        // Only the file name is searched for a dot. The one in "set.d" must not pass for an
        // extension.
        QTest::newRow("dotted folder") << "set.d/pump3" << "set.d/pump3.dat";
    }

    void saveAddsDatToANameWithoutExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        // Created up front, so that the row with a folder has somewhere to save to.
        QVERIFY(QDir(dir.path()).mkpath("set.d"));
        auto form = makeForm();
        nextFileName = dir.filePath(typed);
        click(*form, "SpeedButton2");
        QCOMPARE(shown, QList<Shown>{});
        QVERIFY(QFile::exists(dir.filePath(saved)));
        // Rules out a second file under the typed name; where both names are equal the check would
        // contradict the one above.
        if (typed != saved)
            QVERIFY(!QFile::exists(dir.filePath(typed)));
        // The title shows the bare file name: "set.d/pump3.dat" appears there as "pump3.dat".
        QCOMPARE(form->windowTitle(), QStringLiteral("Quelmar Vibration Monitoring — port: closed — %1").arg(QFileInfo(saved).fileName()));
    }
};

// Supplies main() with an application object and runs the private slots with init and cleanup
// around them. The moc include after it is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"

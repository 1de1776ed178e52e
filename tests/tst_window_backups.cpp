// The window's as-found backups, against the simulated module.
#include "as_found_backup.h"
#include "simulated_module.h"
#include "trace_event.h"
#include "window_on_simulator.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so the comparison
// with the expected bytes is what reveals a problem.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests read `shown` as a running list: each expectation names all the boxes since the test
// began, or since the last clear(), so an extra box fails the comparison too.
class TestWindowBackups : public WindowOnSimulator
{
    Q_OBJECT

    static std::unique_ptr<TForm1> windowOn(const SimulatorProcess &sim, const QString &folder)
    {
        // The leading :: is needed because this class's own windowOn hides the free function of
        // the same name.
        auto form = ::windowOn(sim);
        // Set before any button is clicked, so the backups land in the test's temporary folder and
        // not in the keeper's default one.
        form->asFoundKeeper().setFolder(folder);
        return form;
    }
    // A folder that does not exist yet lists as empty, so tests can ask before the first backup
    // has been made.
    static QStringList backups(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

private Q_SLOTS:
    void keepsTheLoadedSettingsOncePerLoad()
    {
        SimulatorProcess sim;
        QTemporaryDir dir;
        auto form = windowOn(sim, dir.path());
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);

        click(*form, "Button_Send2");
        // Two boxes by now: the load's and this send's.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWaitMs);
        QCOMPARE(shown.last(), kSendOk);
        QCOMPARE(backups(dir.path()).size(), 1);
        // The part before the underscore is the module's serial number, the same 21070415 that the
        // panel shows for the first simulated module further down.
        const QString kept = backups(dir.path()).first();
        QVERIFY2(kept.startsWith(QLatin1String("21070415_")), qPrintable(kept));
        // What the module holds, without the network and MAC lines: the window did not read them.
        QCOMPARE(readFile(QDir(dir.path()).filePath(kept)), asFoundFileBytes(SimulatedModule::factoryImage(), nullptr, nullptr));

        // A second write after the same load keeps nothing new.
        click(*form, "Button_Send5");
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, kWaitMs);
        QCOMPARE(backups(dir.path()).size(), 1);

        // A new load, then "Send" of all sections: one more.
        click(*form, "Button_All_Load");
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 4, kWaitMs);
        click(*form, "Button_All_Send");
        // Checked as soon as click() returns, without waiting: the backup has to exist before the
        // run goes on. The same count after the " Send OK " box shows that the later sections
        // added none.
        QCOMPARE(backups(dir.path()).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 5, kWaitMs);
        QCOMPARE(shown.last(), kSendOk);
        QCOMPARE(backups(dir.path()).size(), 2);
    }

    // A module that cannot be read cannot be backed up: it is not written.
    void aModuleThatCannotBeReadIsNotWritten()
    {
        SimulatorProcess sim({QStringLiteral("--silent")});
        QTemporaryDir dir;
        auto form = windowOn(sim, dir.path());
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kNotReady}, kWaitMs);
        QList<QByteArray> written;
        // Connected only after the failed load, so the list holds just what the send causes.
        // Payloads are recorded as well as commands, so settings bytes going out would show up.
        connect(&form->session(), &ModuleSession::traced, this, [&written](const TraceEvent &event) {
            if (event.kind == TraceEvent::Kind::Command || event.kind == TraceEvent::Kind::Payload)
                written.append(event.bytes);
        });
        click(*form, "Button_Send1");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kNotReady, {MessageKind::Message, msgNotBackedUp()}}), kWaitMs);
        // 0x23 is the read tried ahead of the first write. In the next test the same button goes
        // on to 0x24 once that read succeeds; here the read fails and 0x24 must not follow.
        QCOMPARE(written, QList<QByteArray>{QByteArray("\x23")});
        QVERIFY(backups(dir.path()).isEmpty());
    }

    // Loading one module, changing the port in "Setup" and sending copies
    // settings by hand. The module on the new port, never read, is read
    // quietly first and backed up; the controls keep what they showed.
    void aModuleNotReadIsReadAndBackedUpBeforeTheFirstWrite()
    {
        QTemporaryDir dir;
        QTemporaryDir links;
        // One simulator process serves two modules, linked as module1 and module2 in this folder,
        // with serial numbers 21070415 and 21070416.
        SimulatorProcess rack({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--link-dir"), links.path()});
        QVERIFY(!rack.path().isEmpty());
        auto form = ::windowOn(links.filePath(QStringLiteral("module1")));
        form->asFoundKeeper().setFolder(dir.path());
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        shown.clear();
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("Edit_Name_Ch1"));
        // A value typed by hand marks the controls: it would be lost if the quiet read filled
        // them, and it can be recognised later when it comes back from the second module.
        name->setText(QStringLiteral("Pump 7"));

        choosePortInSetup(*form, links.filePath(QStringLiteral("module2")));
        // The port change leaves the line open but loads nothing. The send below expects " Send OK
        // " as the only box since the clear, so a load box here would fail it.
        QVERIFY(form->session().isConnected());
        QList<QByteArray> written;
        connect(&form->session(), &ModuleSession::traced, this, [&written](const TraceEvent &event) {
            if (event.kind == TraceEvent::Kind::Command)
                written.append(event.bytes);
        });
        click(*form, "Button_Send1");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kSendOk}, kWaitMs);
        // The order matters: the read (0x23) comes before the write (0x24), so the backup holds
        // the settings as they were before this send.
        QCOMPARE(written, (QList<QByteArray>{QByteArray("\x23"), QByteArray("\x24")}));
        QCOMPARE(backups(dir.path()).size(), 1);
        const QString kept = backups(dir.path()).first();
        QVERIFY2(kept.startsWith(QLatin1String("21070416_")), qPrintable(kept));
        // Nothing of the second module was shown.
        QCOMPARE(name->text(), QStringLiteral("Pump 7"));
        // The panel still shows the first module's serial number although the backup just made is
        // named after the second's, 21070416.
        QCOMPARE(form->panel().text(korva::kSerialNumberId), QStringLiteral("21070415"));

        // The second module holds the first one's CH1 now.
        click(*form, "Button_All_Load");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kSendOk, kLoadOk}), kWaitMs);
        QCOMPARE(name->text(), QStringLiteral("Pump 7"));
        // The changed serial number proves that the load really refilled the window, so "Pump 7"
        // above was read from the second module and is not just left over from the typing.
        QCOMPARE(form->panel().text(korva::kSerialNumberId), QStringLiteral("21070416"));
    }

    // The window and the command line keep their backups in one folder,
    // ~/.local/share/korva410/backups, however each program names itself.
    void windowAndCommandLineShareOneFolder()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("KORVA410_CLI"), "KORVA410_CLI must name korva410-cli (CTest sets it)");
        QTemporaryDir home;
        const QString dataHome = QDir(home.path()).filePath(QStringLiteral(".local/share"));
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        const QString oldOrganization = QCoreApplication::organizationName();
        const QString oldApplication = QCoreApplication::applicationName();
        // The environment and the application names belong to the whole process. A failing QVERIFY
        // or QCOMPARE returns early, and the guard restores them on that path too, after the
        // window and simulator declared below it are gone.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", oldDataHome);
            QCoreApplication::setOrganizationName(oldOrganization);
            QCoreApplication::setApplicationName(oldApplication);
        });
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        // The folders and names the window uses when it runs.
        QCoreApplication::setOrganizationName(QStringLiteral("korva410"));
        QCoreApplication::setApplicationName(QStringLiteral("korva410"));

        SimulatorProcess sim;
        // The free function is used here, without setFolder(), because the keeper's default folder
        // is what this test is about.
        auto form = ::windowOn(sim);
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        click(*form, "Button_Send2");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kLoadOk, kSendOk}), kWaitMs);
        // Closes the window's port before the command line opens the same path.
        click(*form, "Button_DisCon");

        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME changes for the child process only; this process is redirected through
        // XDG_DATA_HOME alone.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        cli.setProcessEnvironment(environment);
        cli.start(qEnvironmentVariable("KORVA410_CLI"), {QStringLiteral("clock"), sim.path()});
        QVERIFY(cli.waitForFinished(kWaitMs));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

        const QString folder = QDir(home.path()).filePath(QStringLiteral(".local/share/korva410/backups"));
        const QStringList kept = backups(folder);
        // One file from the window's send and one from the command line's run, both under the same
        // serial number.
        QCOMPARE(kept.size(), 2);
        for (const QString &file : kept)
            QVERIFY2(file.startsWith(QLatin1String("21070415_")), qPrintable(file));
    }

    // Each row names a button that starts a write, covering single sections as well as the
    // send-all run, since every one of them must stop when the backup fails.
    void aBackupThatCannotBeSavedStopsTheWrite_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("Send Set Ch1") << QByteArray("Button_Send1");
        QTest::newRow("Send Set Data") << QByteArray("Button_Send6");
        QTest::newRow("Send") << QByteArray("Button_All_Send");
    }

    void aBackupThatCannotBeSavedStopsTheWrite()
    {
        QFETCH(QByteArray, button);
        SimulatorProcess sim;
        QTemporaryDir dir;
        // The folder cannot be made: its parent is a plain file.
        const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto form = windowOn(sim, QDir(blocker).filePath(QStringLiteral("backups")));
        click(*form, "Button_Connect");
        // The unusable folder does not disturb the load; it matters only once something is to be
        // written.
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);

        QList<QByteArray> written;
        connect(&form->session(), &ModuleSession::traced, this, [&written](const TraceEvent &event) {
            if (event.kind == TraceEvent::Kind::Command || event.kind == TraceEvent::Kind::Payload)
                written.append(event.bytes);
        });
        click(*form, button.constData());
        // No waiting here: the error box has to appear within the click itself.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().kind, MessageKind::Error);
        QVERIFY2(shown.last().text.contains(QLatin1String("backed up")) && shown.last().text.contains(blocker),
                 qPrintable(shown.last().text));
        // Nothing goes out, not even after a send-all's first step would have.
        QTest::qWait(800);
        // Not even the 0x23 read is expected, because this module was already loaded at connect.
        QCOMPARE(written, QList<QByteArray>());
        QCOMPARE(shown.size(), 2);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestWindowBackups)
#include "tst_window_backups.moc"

// The window program's command line: what is parsed, and what the program
// does without a display.
#include "command_line.h"
#include "remembered_settings.h"
#include "startup_port.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Action = CommandLine::Action;
// The parse table has a column of this type, and addColumn and QFETCH find the type through Qt's
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The defaults are what a run that never finished reports: an exit code of -1 matches neither the
// 0 nor the 1 the tests expect, while crashed stays false. A time-out therefore shows up as a
// wrong exit code.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// Runs the built window program with no display at all.
Run runProgram(const QStringList &arguments)
{
    // This is a copy for the child alone. The test's own environment stays as it is, and the child
    // still inherits everything that is not removed here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go along with the two display variables. A test machine that sets it
    // to offscreen would otherwise hand the child a platform, and the missing display would never
    // be reported.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(env);
    // KORVA410_APP must hold the path of the built program. If it is unset, nothing starts,
    // waitForFinished returns false and the caller gets the default Run.
    process.start(qEnvironmentVariable("KORVA410_APP"), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // kill() only asks for the end of the process, so this second wait lets it finish before
        // the QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    // An exit code means something only after a normal exit, which is why the tests check crashed
    // before they compare exitCode.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void missingDisplayNeedsNoPlatformChoice_data();
    void missingDisplayNeedsNoPlatformChoice();
    void startupPortPrecedence_data();
    void startupPortPrecedence();
    void helpAndVersionWithoutADisplay_data();
    void helpAndVersionWithoutADisplay();
    void withoutADisplayOneLineAndStatusOne_data();
    void withoutADisplayOneLineAndStatusOne();
};

// Each list begins with the program name, as argv does. Error rows expect an empty port even where
// --port was given.
void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("port");

    QTest::newRow("nothing") << QStringList{"korva410"} << Action::Run << QString();
    QTest::newRow("port") << QStringList{"korva410", "--port", "/dev/ttyUSB0"} << Action::Run << "/dev/ttyUSB0";
    QTest::newRow("port=") << QStringList{"korva410", "--port=/tmp/sim link"} << Action::Run << "/tmp/sim link";
    QTest::newRow("help") << QStringList{"korva410", "--help"} << Action::Help << QString();
    QTest::newRow("-h") << QStringList{"korva410", "-h"} << Action::Help << QString();
    QTest::newRow("version") << QStringList{"korva410", "--version"} << Action::Version << QString();
    // Only the port is compared here. The row shows that --trace takes the next argument as its
    // value, so the path is not mistaken for a stray argument and --port after it is still read.
    QTest::newRow("trace") << QStringList{"korva410", "--trace", "/tmp/trace.txt", "--port", "COM3"} << Action::Run
                           << "COM3";
    // The values matter as much as the options: "offscreen" and "Fusion" must be consumed with
    // -platform and -style, or they would be refused as stray arguments like the lone COM3 below.
    QTest::newRow("qt options pass") << QStringList{"korva410", "-platform", "offscreen", "-style", "Fusion", "-reverse"}
                                     << Action::Run << QString();
    QTest::newRow("unknown option") << QStringList{"korva410", "--bogus"} << Action::Error << QString();
    QTest::newRow("port without value") << QStringList{"korva410", "--port"} << Action::Error << QString();
    // A blank port given on purpose is an error, whereas a blank KORVA410_PORT merely counts as
    // not set (see "blank environment" below).
    QTest::newRow("empty port") << QStringList{"korva410", "--port", " "} << Action::Error << QString();
    QTest::newRow("stray argument") << QStringList{"korva410", "COM3"} << Action::Error << QString();
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, port);

    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.port, port);
    QCOMPARE(line.exitCode, action == Action::Error ? 1 : 0);
    switch (action) {
    case Action::Run:
        QVERIFY(line.text.isEmpty());
        break;
    case Action::Help:
        QVERIFY2(line.text.startsWith(QLatin1String("Usage: korva410 [options]")), qPrintable(line.text));
        QVERIFY(line.text.contains(QLatin1String("--port <port>")));
        // Those options are accepted by the parser, as the "qt options pass" row requires, yet
        // must not be listed.
        QVERIFY2(!line.text.contains(QLatin1String("platform")), "Qt's own options stay out of the help");
        break;
    case Action::Version:
        QCOMPARE(line.text, QStringLiteral("korva410 " KORVA_VERSION "\n"));
        break;
    case Action::Error:
        QVERIFY2(line.text.startsWith(QLatin1String("korva410: ")), qPrintable(line.text));
        // One newline, and that at the end, means the message is a single complete line.
        QVERIFY2(line.text.endsWith(u'\n') && line.text.count(u'\n') == 1, qPrintable(line.text));
        break;
    }
}

// "variable" names the one environment variable that appears to be set; an empty name means none
// is.
void TestCommandLine::missingDisplayNeedsNoPlatformChoice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("missing");

    QTest::newRow("nothing") << QStringList{"korva410"} << QString() << true;
    QTest::newRow("X") << QStringList{"korva410"} << "DISPLAY" << false;
    QTest::newRow("Wayland") << QStringList{"korva410"} << "WAYLAND_DISPLAY" << false;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{"korva410"} << "QT_QPA_PLATFORM" << false;
    QTest::newRow("-platform") << QStringList{"korva410", "-platform", "offscreen"} << QString() << false;
}

void TestCommandLine::missingDisplayNeedsNoPlatformChoice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(bool, missing);
    // The lookup is passed in, so the result does not depend on the machine running the test. With
    // "DISPLAY" in the row, asking for DISPLAY yields ":1" and asking for another name yields an
    // empty string.
    const QString why = missingDisplay(arguments, [&](const char *name) {
        return QLatin1String(name) == variable ? QStringLiteral(":1") : QString();
    });
    QCOMPARE(!why.isEmpty(), missing);
    if (missing) {
        QVERIFY(why.startsWith(QLatin1String("korva410: no display")));
        QCOMPARE(why.count(u'\n'), 1);
    }
}

// The three sources have different names, so a failure shows at once which one was wrongly picked.
void TestCommandLine::startupPortPrecedence_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // KORVA410_PORT
    QTest::addColumn<QString>("remembered");  // chosen in Setup on an earlier run
    QTest::addColumn<QString>("expected");
    const QString option = QStringLiteral("/dev/ttyFromOption");
    const QString environment = QStringLiteral("/dev/ttyFromEnvironment");
    const QString remembered = QStringLiteral("/dev/ttyRemembered");
    const QStringList withOption{"korva410", "--port", option};
    const QStringList plain{"korva410"};
    QTest::newRow("option over all") << withOption << environment << remembered << option;
    QTest::newRow("option over remembered") << withOption << QString() << remembered << option;
    QTest::newRow("option alone") << withOption << QString() << QString() << option;
    QTest::newRow("environment over remembered") << plain << environment << remembered << environment;
    QTest::newRow("environment alone") << plain << environment << QString() << environment;
    QTest::newRow("environment trimmed") << plain << " /dev/ttyUSB1 " << remembered << "/dev/ttyUSB1";
    // Blanks trim down to nothing, so the choice falls through to the remembered port instead of
    // yielding an empty name.
    QTest::newRow("blank environment") << plain << "  " << remembered << remembered;
    QTest::newRow("remembered alone") << plain << QString() << remembered << remembered;
    QTest::newRow("nothing: the default") << plain << QString() << QString() << korva::defaultPortName();
}

// --port, then KORVA410_PORT, then the port remembered from Setup, then the
// default; nothing of it goes through the environment of the process.
void TestCommandLine::startupPortPrecedence()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, remembered);
    QFETCH(QString, expected);
    // The settings live in a throwaway directory, so the user's real ones are neither read nor
    // changed. It is declared before the QSettings so that it outlives it: QSettings still writes
    // pending changes when it is destroyed.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("korva410.conf")), QSettings::IniFormat);
    // With nothing remembered, nothing is saved at all, so the default is tested against settings
    // that lack a port rather than against a stored empty one.
    if (!remembered.isEmpty()) {
        korva::LineSettings chosen;
        chosen.portName = remembered;
        korva::saveLineSettings(settings, chosen);
    }
    const QByteArray before = qgetenv("KORVA410_PORT");
    const CommandLine line = parseCommandLine(arguments);
    QCOMPARE(line.action, Action::Run);
    // The row's environment text goes in as an argument and is never put into the real variable.
    // The comparison after this one shows that startupPort did not set it either.
    QCOMPARE(korva::startupPort(line.port, environment, settings), expected);
    QCOMPARE(qgetenv("KORVA410_PORT"), before);
}

// "expected" needs only to occur somewhere in the output, since the help text is longer than the
// piece looked for.
void TestCommandLine::helpAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::newRow("help") << "--help" << "--port <port>";
    QTest::newRow("version") << "--version" << "korva410 " KORVA_VERSION;
}

void TestCommandLine::helpAndVersionWithoutADisplay()
{
#ifdef Q_OS_WIN
    // QSKIP leaves the test function, so the program is not started on Windows.
    QSKIP("a Windows desktop always has a display");
#endif
    QFETCH(QString, option);
    QFETCH(QString, expected);
    const Run run = runProgram({option});
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(expected), qPrintable(run.out));
    // Even a warning from Qt on the error stream would fail this.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

// The program name is left out because QProcess supplies it. The last row fixes an order: a bad
// option is reported as such even when the display is missing too.
void TestCommandLine::withoutADisplayOneLineAndStatusOne_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("start");
    QTest::newRow("no display") << QStringList{} << "korva410: no display";
    QTest::newRow("no display, a port") << QStringList{"--port", "/dev/ttyUSB0"} << "korva410: no display";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "korva410: Unknown option 'bogus'";
}

void TestCommandLine::withoutADisplayOneLineAndStatusOne()
{
#ifdef Q_OS_WIN
    QSKIP("a Windows desktop always has a display");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);
    const Run run = runProgram(arguments);
    // Qt itself aborts when it cannot load a platform plugin, so the program has to notice the
    // missing display before it gets that far.
    QVERIFY2(!run.crashed, "the program must not abort");
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(start), qPrintable(run.err));
    QCOMPARE(run.err.count(u'\n'), 1);
}

// The guiless main creates a QCoreApplication, so the test itself runs without a display as well.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"

// The installation into a temporary prefix: each program with its man page,
// the desktop entry, the icons, the metainfo and the licence, checked with the
// validators a distribution uses.
#include "port_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shared stem of the desktop entry, icon and metainfo file names. The entry refers to the icon
// by it and the metainfo to the entry, so a change must reach all of them together.
const QString kAppId = QStringLiteral("com.quelmar.korva410");

struct Run {
    // Stays -1 for a program that did not start, ran out of time or crashed, so a test for 0
    // covers those cases too.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects its output. Finishing may take up to 120000 ms; after
// that, or when the start fails, err holds QProcess's own error text and out is empty. A process
// still running then is killed when the local QProcess is destroyed.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    QProcess process;
    // An empty environment means "inherit ours". A caller that wants to remove variables starts
    // from systemEnvironment() and edits that.
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        result.err = process.errorString();
        return result;
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A file that cannot be opened gives the same empty result as an empty one, so callers must check
// for content they expect.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Checks one installation that initTestCase makes once and the tests then read, so a test must not
// change the files below m_prefix. The package test is the exception: it makes an installation of
// its own.
class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this by its name, once and before the others. If it fails, the others are not
    // run, so they can rely on a filled prefix.
    void initTestCase();
    void programsWithTheirManPages();
    void programsAnswerHelpWithoutADisplay();
    void windowFindsItsPortModule();
    void manPagesNameEveryOptionOfTheHelp();
    void desktopEntry();
    void icons();
    void metainfo();
    void licence();
    void debianPackagePassesLintian();

private:
    QString path(const QString &relative) const { return m_prefix.filePath(relative); }
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_prefix;
    // Program names as listed by the build, without a folder. Tests loop over this list, so a
    // newly listed program is checked without a change here.
    QStringList m_programs;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // A missing list reads as empty and then fails at the check for korva410, so the loops over
    // the programs cannot pass by having nothing to do.
    const QStringList lines = QString::fromUtf8(contents(QStringLiteral(KORVA_BUILD_DIR "/dist/programs.txt")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    m_programs = lines;
    QVERIFY2(m_programs.contains(QStringLiteral("korva410")), qPrintable(m_programs.join(u',')));
    QVERIFY(m_programs.contains(QStringLiteral("korva410-sim")));

    const Run install = run(QStringLiteral(KORVA_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(KORVA_BUILD_DIR), QStringLiteral("--prefix"),
                             m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
}

void TestInstall::programsWithTheirManPages()
{
    // Looked up once; without man the loop still checks the binaries, the headers and the
    // placeholders.
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    for (const QString &program : std::as_const(m_programs)) {
        const QFileInfo binary(path(QStringLiteral("bin/") + program));
        QVERIFY2(binary.isFile() && binary.isExecutable(), qPrintable(binary.filePath()));

        // Compressed, as distributions keep man pages.
        const QString page = path(QStringLiteral("share/man/man1/%1.1.gz").arg(program));
        // A page that is missing or not compressed leaves the output empty, and the header check
        // below then fails and names the page.
        const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
        const QByteArray text = unpacked.out.toUtf8();
        // The blank after the name matters: a page starting ".TH KORVA410-SIM " must not pass as
        // the page of korva410.
        QVERIFY2(text.startsWith(QByteArray(".TH " + program.toUpper().toUtf8() + ' ')), qPrintable(page));
        QVERIFY2(!text.contains('@'), "a placeholder was left unfilled");
        if (man.isEmpty())
            continue;
        // The page formats without a single warning.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fixed width and locale keep the formatter's warnings from depending on the terminal
        // and language of the machine.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        const Run formatted = run(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), page}, env);
        QVERIFY2(formatted.exitCode == 0 && formatted.err.isEmpty(), qPrintable(page + u'\n' + formatted.err));
        QVERIFY(formatted.out.contains(QStringLiteral("NAME")));
    }
    // Placed after the loop, so the skip comes only once every program has had its other checks.
    if (man.isEmpty())
        QSKIP("man is not installed: the pages were checked for presence only");
}

void TestInstall::programsAnswerHelpWithoutADisplay()
{
    // The platform variable is removed too: a test run may have it set to offscreen, and the
    // programs would then get by without a display for the wrong reason.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    for (const QString &program : std::as_const(m_programs)) {
        const Run help = run(path(QStringLiteral("bin/") + program), {QStringLiteral("--help")}, env);
        QVERIFY2(help.exitCode == 0, qPrintable(program + u'\n' + help.err));
        QVERIFY2(help.out.contains(QStringLiteral("--help")), qPrintable(help.out));
    }
}

// The serial port libraries come as a module the window loads from the
// installation's private library folder when a port is first opened.
void TestInstall::windowFindsItsPortModule()
{
    const QString folder = korva::installedPortModuleFolder(path(QStringLiteral("bin")));
    // Guards against a module found in the build tree or in a system installation. The added slash
    // keeps a neighbouring folder whose name merely begins like the prefix from matching.
    QVERIFY2(folder.startsWith(m_prefix.path() + u'/'), qPrintable(folder));
    QString problem;
    // Loads the module into this test process, which also shows that the libraries it depends on
    // can be found.
    QVERIFY2(korva::loadPortLibrary({folder}, &problem), qPrintable(problem));
}

// The help is where each program's options are defined: every option it
// lists (a verb's help too) has an entry in the man page, and --version
// answers.
void TestInstall::manPagesNameEveryOptionOfTheHelp()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An option must follow the start of the text, white space, a comma or an opening bracket, so
    // the dashes inside a word are not taken for one. From "-h, --help" it captures "--help".
    static const QRegularExpression option(QStringLiteral("(?:^|[\\s,\\[])(--[a-z][a-z0-9-]*)"));
    // Exactly two blanks, a lower-case word and a blank. Continuation lines that are indented
    // further do not match and are passed over.
    static const QRegularExpression verbLine(QStringLiteral("^  ([a-z]+) "));
    for (const QString &program : std::as_const(m_programs)) {
        const QString binary = path(QStringLiteral("bin/") + program);
        const Run version = run(binary, {QStringLiteral("--version")}, env);
        QVERIFY2(version.exitCode == 0 && version.out.startsWith(program + u' '), qPrintable(program + u'\n' + version.err));

        const Run help = run(binary, {QStringLiteral("--help")}, env);
        QVERIFY2(help.exitCode == 0, qPrintable(program));
        QStringList helps{help.out};
        // A program with verbs lists them, each with its own help.
        const qsizetype verbs = help.out.indexOf(QLatin1String("\nVerbs:\n"));
        if (verbs >= 0) {
            // The heading with its two line breaks is 8 characters long, so the text starts at the
            // first verb; the list ends at the first blank line.
            for (const QString &line : help.out.mid(verbs + 8).section(QLatin1String("\n\n"), 0, 0).split(u'\n')) {
                const QRegularExpressionMatch verb = verbLine.match(line);
                if (!verb.hasMatch())
                    continue;
                const Run verbHelp = run(binary, {verb.captured(1), QStringLiteral("--help")}, env);
                QVERIFY2(verbHelp.exitCode == 0, qPrintable(program + u' ' + verb.captured(1)));
                helps += verbHelp.out;
            }
            // A heading from which no verb could be read would leave the verbs' options unchecked
            // without notice, so it fails.
            QVERIFY2(helps.size() > 1, qPrintable(help.out));
        }
        const QString page =
            run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path(QStringLiteral("share/man/man1/%1.1.gz").arg(program))}).out;
        for (const QString &text : std::as_const(helps)) {
            for (const QRegularExpressionMatch &match : option.globalMatch(text)) {
                QString roff = match.captured(1);
                // The page source writes a dash as a backslash and a dash, so "--help" is searched
                // for as "\-\-help".
                roff.replace(u'-', QLatin1String("\\-"));
                QVERIFY2(page.contains(roff), qPrintable(QStringLiteral("%1: the man page has no %2").arg(program, match.captured(1))));
            }
        }
    }
}

void TestInstall::desktopEntry()
{
    const QString entry = path(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
    const QString text = QString::fromUtf8(contents(entry));
    QVERIFY2(!text.isEmpty(), qPrintable(entry));
    // It starts an installed program and names an installed icon.
    const QString exec = QRegularExpression(QStringLiteral("(?m)^Exec=(\\S+)")).match(text).captured(1);
    QVERIFY2(m_programs.contains(exec), qPrintable(exec));
    QVERIFY(text.contains(QStringLiteral("\nIcon=%1\n").arg(kAppId)));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
    const Run validated = run(validator, {entry});
    // The validator can print remarks and still exit with 0, so its output has to be empty as
    // well.
    QVERIFY2(validated.exitCode == 0 && validated.out.isEmpty() && validated.err.isEmpty(),
             qPrintable(validated.out + validated.err));
}

void TestInstall::icons()
{
    const QString svg = path(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId));
    QVERIFY2(contents(svg).contains("<svg"), qPrintable(svg));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        const QImage image(png);
        // The picture is decoded and not just looked for, so a damaged file fails here, and the
        // next check catches one placed in the folder of another size.
        QVERIFY2(!image.isNull(), qPrintable(png));
        QCOMPARE(image.size(), QSize(size, size));
    }
}

void TestInstall::metainfo()
{
    const QString file = path(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
    const QString text = QString::fromUtf8(contents(file));
    QVERIFY2(text.contains(QStringLiteral("<project_license>MIT</project_license>")), qPrintable(file));
    QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kAppId)));
    for (const QString &program : std::as_const(m_programs))
        QVERIFY2(text.contains(QStringLiteral("<binary>%1</binary>").arg(program)), qPrintable(program));
    // Catches template placeholders that were not filled in; any other use of the character in the
    // text would fail too.
    QVERIFY(!text.contains(u'@'));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty())
        QSKIP("appstreamcli is not installed (Debian package appstream)");
    // --no-net keeps the result from depending on a network connection.
    const Run validated = run(validator, {QStringLiteral("validate"), QStringLiteral("--no-net"), file});
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.out + validated.err));
}

void TestInstall::licence()
{
    const QByteArray licence = contents(QStringLiteral(KORVA_SOURCE_DIR "/LICENSE"));
    // Also a guard for the comparison below: with both files unreadable, two empty texts would be
    // equal.
    QVERIFY(licence.startsWith("MIT License"));
    QCOMPARE(contents(path(QStringLiteral("share/doc/korva410/copyright"))), licence);
}

// The Debian package, built by CPack from this build, as lintian sees it: no
// error, and no warning but those explained in kExplainedWarnings.
void TestInstall::debianPackagePassesLintian()
{
#ifdef KORVA_SANITIZED
    QSKIP("a sanitized build is not packaged (its programs are not hardened)");
#endif
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    if (lintian.isEmpty())
        QSKIP("lintian is not installed (Debian package lintian)");
    // CPack's DEB generator uses this tool to work out library dependencies, so the test needs it
    // besides lintian.
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-shlibdeps is not installed (Debian package dpkg-dev)");

    // The package is made from an installation of this build, stripped as
    // CPack strips it: CPack's own install step would build every target first.
    QTemporaryDir staged;
    // Receives the finished package, apart from the staged files that go into it.
    QTemporaryDir out;
    QVERIFY(staged.isValid() && out.isValid());
    const Run install = run(QStringLiteral(KORVA_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(KORVA_BUILD_DIR), QStringLiteral("--prefix"),
                             staged.path(), QStringLiteral("--strip")});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));
    // Clearing CPACK_INSTALL_CMAKE_PROJECTS turns off CPack's own install step. The pair after
    // CPACK_INSTALLED_DIRECTORIES maps a source folder to its place in the package:
    // staged/bin/korva410 becomes usr/bin/korva410.
    const Run packed = run(QStringLiteral(KORVA_CPACK_COMMAND),
                           {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                            QStringLiteral(KORVA_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path(),
                            QStringLiteral("-D"), QStringLiteral("CPACK_INSTALL_CMAKE_PROJECTS="), QStringLiteral("-D"),
                            QStringLiteral("CPACK_INSTALLED_DIRECTORIES=%1;usr").arg(staged.path())});
    QVERIFY2(packed.exitCode == 0, qPrintable(packed.out + packed.err));
    const QStringList packages = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // More than one package would leave the others unchecked, since only the first is passed to
    // lintian.
    QCOMPARE(packages.size(), 1);

    // Lines "E: korva410: tag [detail]" and "W: ..." are errors and warnings;
    // information ("I:") is not shown. None may come.
    const Run linted = run(lintian, {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                                     out.filePath(packages.first())});
    QVERIFY2(linted.exitCode == 0, qPrintable(linted.out + linted.err));
    // Warnings can leave the exit code at 0, so the lines themselves are searched: "W: korva410:
    // ..." is kept and "I: ..." is dropped.
    const QStringList found = linted.out.split(u'\n', Qt::SkipEmptyParts)
                                  .filter(QRegularExpression(QStringLiteral("^[EW]: ")));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The application object it creates exists before initTestCase runs and outlives the tests.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"

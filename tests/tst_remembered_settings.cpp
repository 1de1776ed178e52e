// What the tool remembers between runs: the line settings chosen in Setup and
// the folder of the Save and Open dialogs.
#include "file_dialogs.h"
#include "remembered_settings.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using korva::LineSettings;

namespace {

// Each value differs from the default that firstRunKeepsTheDefaults expects, so a field that is
// not saved or not loaded makes the round trip fail.
LineSettings unusual()
{
    LineSettings s;
    s.portName = QStringLiteral("/dev/serial/by-id/usb-KORVA_adapter-if00");
    s.baudRate = 250000;
    s.dataBits = QSerialPort::Data7;
    s.stopBits = QSerialPort::TwoStop;
    s.parity = QSerialPort::EvenParity;
    s.flowControl = QSerialPort::HardwareControl;
    return s;
}

} // namespace

class TestRememberedSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, and again before each data row.
    void init();
    void firstRunKeepsTheDefaults();
    void roundTrip_data();
    void roundTrip();
    void unusableValuesKeepTheDefaults_data();
    void unusableValuesKeepTheDefaults();
    void fileDialogsOpenInTheLastFolder();

private:
    // Declared before the settings, so destroyed after them: QSettings can still write its pending
    // changes while the folder exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
};

void TestRememberedSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A file named by path in a fresh folder: one row's values cannot reach the next, and the
    // user's own settings stay out of it.
    m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("korva410.conf")), QSettings::IniFormat);
}

void TestRememberedSettings::firstRunKeepsTheDefaults()
{
    const LineSettings loaded = korva::loadLineSettings(*m_settings);
    QCOMPARE(loaded, LineSettings{});
    // The values are spelled out as well, because the comparison with LineSettings{} would still
    // pass if a default in the struct changed.
    QCOMPARE(loaded.portName, QStringLiteral("/dev/ttyS0"));
    QCOMPARE(loaded.baudRate, 115200);
    QCOMPARE(loaded.dataBits, QSerialPort::Data8);
    QCOMPARE(loaded.stopBits, QSerialPort::OneStop);
    QCOMPARE(loaded.parity, QSerialPort::NoParity);
    QCOMPARE(loaded.flowControl, QSerialPort::NoFlowControl);
    QVERIFY(korva::lastFolder(*m_settings).isEmpty());
}

void TestRememberedSettings::roundTrip_data()
{
    QTest::addColumn<LineSettings>("line");
    QTest::newRow("unusual") << unusual();
    LineSettings custom;
    // The custom marker stands in the baud rate itself and must come back as it is, although
    // loading turns down rates such as -9600.
    custom.baudRate = LineSettings::CustomBaud;
    custom.parity = QSerialPort::MarkParity;
    custom.flowControl = QSerialPort::SoftwareControl;
    custom.stopBits = QSerialPort::OneAndHalfStop;
    custom.dataBits = QSerialPort::Data5;
    QTest::newRow("custom") << custom;
}

void TestRememberedSettings::roundTrip()
{
    QFETCH(LineSettings, line);
    // No sync() is needed before reading back: QSettings objects of one process that name the same
    // file see each other's changes at once.
    korva::saveLineSettings(*m_settings, line);
    // Read back through a new object, as the next run does.
    const QSettings again(m_settings->fileName(), QSettings::IniFormat);
    QCOMPARE(korva::loadLineSettings(again), line);
}

void TestRememberedSettings::unusableValuesKeepTheDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty port") << "line/port" << QVariant(QStringLiteral("  "));
    QTest::newRow("baud text") << "line/baudRate" << QVariant(QStringLiteral("fast"));
    QTest::newRow("baud negative") << "line/baudRate" << QVariant(-9600);
    // QSerialPort has 5 to 8 data bits, the stop bit values 1 to 3, and parity 0 and 2 to 5. So 9,
    // 4 and 1 are proper numbers that name no setting.
    QTest::newRow("data bits 9") << "line/dataBits" << QVariant(9);
    QTest::newRow("stop bits 4") << "line/stopBits" << QVariant(4);
    QTest::newRow("parity 1") << "line/parity" << QVariant(1);
    QTest::newRow("flow text") << "line/flowControl" << QVariant(QStringLiteral("x"));
}

void TestRememberedSettings::unusableValuesKeepTheDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    // Only this key is stored, so the result equals the defaults only if the bad value is replaced
    // by its own field's default.
    m_settings->setValue(key, value);
    QCOMPARE(korva::loadLineSettings(*m_settings), LineSettings{});
}

void TestRememberedSettings::fileDialogsOpenInTheLastFolder()
{
    // Both dialogs share the folder through the user's settings.
    QSettings user;
    // Starts with no folder remembered, so the one found below can only come from the dialog call.
    user.clear();
    const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("settings files"));
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = QDir(folder).filePath(QStringLiteral("rack 3.dat"));

    QList<FileDialogKind> asked;
    // The seam answers in place of a dialog, and an empty answer means cancelled. It refers to
    // local variables, so it has to be taken out again before they go.
    setFileDialogSeam([&](FileDialogKind kind) {
        asked << kind;
        return kind == FileDialogKind::Save ? chosen : QString();
    });
    QCOMPARE(runFileDialog(FileDialogKind::Save, {}, nullptr), chosen);
    setFileDialogSeam({});
    QCOMPARE(asked, QList<FileDialogKind>{FileDialogKind::Save});
    user.sync();
    // The folder is kept without the file name: choosing "settings files/rack 3.dat" leaves
    // "settings files". The file need not exist, but the folder must.
    QCOMPARE(korva::lastFolder(user), folder);

    // A cancelled dialog forgets nothing.
    setFileDialogSeam([](FileDialogKind) { return QString(); });
    QVERIFY(runFileDialog(FileDialogKind::Open, {}, nullptr).isEmpty());
    setFileDialogSeam({});
    QCOMPARE(korva::lastFolder(user), folder);

    FileDialogSettings settings;
    settings.directory = korva::lastFolder(user);
    // The dialog is only configured, not shown; its directory tells whether the folder was taken
    // over.
    QFileDialog dialog;
    configureFileDialog(dialog, FileDialogKind::Open, settings);
    QCOMPARE(QDir(dialog.directory()).absolutePath(), folder);

    // A folder that has gone is not offered.
    QVERIFY(QDir(folder).removeRecursively());
    // Nothing was stored since the last look, so it is the reading that notices the folder is
    // missing.
    QVERIFY(korva::lastFolder(user).isEmpty());
}

// QFileDialog is a widget, so this test needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestRememberedSettings)
#include "tst_remembered_settings.moc"

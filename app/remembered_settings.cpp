/*
 * Keeps the line settings and the last dialog folder in a QSettings object the caller supplies.
 * Loading starts from the defaults and replaces each field on its own, so one unusable value does
 * not cost the others. Both writers sync at once, without waiting for the QSettings object to go.
 */
#include "remembered_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <initializer_list>

namespace korva {

namespace {

// These keys are the stored format: after renaming one, values saved under the old name are no
// longer found.
const QString kPort = QStringLiteral("line/port");
const QString kBaud = QStringLiteral("line/baudRate");
const QString kDataBits = QStringLiteral("line/dataBits");
const QString kStopBits = QStringLiteral("line/stopBits");
const QString kParity = QStringLiteral("line/parity");
const QString kFlow = QStringLiteral("line/flowControl");
const QString kFolder = QStringLiteral("dialogs/lastFolder");

// The stored number when it is one of allowed.
template <typename Enum>
void readChoice(const QSettings &settings, const QString &key, std::initializer_list<Enum> allowed, Enum &into)
{
    // A missing key or a text that is no number leaves ok false, and the caller's value stays as
    // it was.
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    if (!ok)
        return;
    // Compared before it becomes an enum, so a stored 9 for the data bits matches nothing and the
    // default stays.
    for (const Enum choice : allowed) {
        if (static_cast<int>(choice) == value) {
            into = choice;
            return;
        }
    }
}

} // namespace

LineSettings loadLineSettings(const QSettings &settings, LineSettings defaults)
{
    LineSettings line = defaults;
    const QString port = settings.value(kPort).toString().trimmed();
    if (!port.isEmpty())
        line.portName = port;
    bool ok = false;
    const int baud = settings.value(kBaud).toInt(&ok);
    // The custom choice, or any rate the line can be asked for.
    if (ok && (baud == LineSettings::CustomBaud || baud >= 50))
        line.baudRate = baud;
    readChoice(settings, kDataBits,
               {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8}, line.dataBits);
    readChoice(settings, kStopBits, {QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop},
               line.stopBits);
    readChoice(settings, kParity,
               {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity, QSerialPort::SpaceParity,
                QSerialPort::MarkParity},
               line.parity);
    readChoice(settings, kFlow,
               {QSerialPort::NoFlowControl, QSerialPort::HardwareControl, QSerialPort::SoftwareControl},
               line.flowControl);
    return line;
}

void saveLineSettings(QSettings &settings, const LineSettings &line)
{
    settings.setValue(kPort, line.portName);
    settings.setValue(kBaud, line.baudRate);
    // Enums are stored as plain integers, the form readChoice reads back.
    settings.setValue(kDataBits, static_cast<int>(line.dataBits));
    settings.setValue(kStopBits, static_cast<int>(line.stopBits));
    settings.setValue(kParity, static_cast<int>(line.parity));
    settings.setValue(kFlow, static_cast<int>(line.flowControl));
    settings.sync();
}

QString lastFolder(const QSettings &settings)
{
    const QString folder = settings.value(kFolder).toString();
    // A folder deleted or unmounted since the last run counts as none.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolderOf(QSettings &settings, const QString &filePath)
{
    // A cancelled dialog gives an empty path, which must not replace the folder already
    // remembered.
    if (filePath.isEmpty())
        return;
    // Made absolute, because the next run may start in another current directory.
    settings.setValue(kFolder, QFileInfo(filePath).absolutePath());
    settings.sync();
}

} // namespace korva

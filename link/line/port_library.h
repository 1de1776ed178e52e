#pragma once

#include "line_settings.h"
#include "port_info.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The port module: the real serial port and the line to a device server, with
// the libraries they need (Qt SerialPort, Qt Network), built as a module of
// their own that the window loads when a port is first opened or listed. The
// window does not pay for those libraries at start-up.
//
// Nothing but the plain interfaces below crosses the module's edge: no Qt
// signal and no exception. A failure comes back as its message.

namespace korva {

// What the module's serial line reports to its owner, on the owner's thread.
struct LineEvents {
    std::function<void(int count)> received;             // as Port::RxChar
    std::function<void(const QString &message)> lost;    // as Port::LineError
    std::function<void(bool connected)> connectedChanged; // as Port::ConnectedChanged
};

// One serial line of the module (a ComPort). Each call does what the Port or
// ComPort operation of the same name does; where that raises Error, the
// message is returned instead (empty when done).
class LoadedLine
{
public:
    virtual ~LoadedLine() = default;
    virtual bool connected() const = 0;
    virtual QString open() = 0;
    virtual void close() = 0;
    virtual QByteArray read(qint64 count) = 0;
    virtual QString write(const QByteArray &bytes) = 0;
    virtual QString transmit(char byte) = 0;
    virtual QString flush() = 0;
    virtual void collectArrived() = 0;
    virtual QString setCustomBaudRate(qint32 baud) = 0;
    virtual QString applySettings(const LineSettings &settings) = 0;
};

// What the module offers; one instance for the whole run.
class PortLibrary
{
public:
    virtual std::unique_ptr<LoadedLine> createLine(LineEvents events) const = 0;
    // The serial ports the system reports now, sorted as systemPorts() sorts them.
    virtual QList<PortInfo> systemPorts() const = 0;

protected:
    ~PortLibrary() = default;
};

// The module's one exported function: its library for this interface's
// version, or null when it was built for another.
inline constexpr char kPortLibraryEntry[] = "korva_port_library";
inline constexpr int kPortLibraryVersion = 2;
using PortLibraryEntry = const PortLibrary *(*)(int version);

// Where an installation whose programs are in programFolder keeps the module:
// its private library folder.
QString installedPortModuleFolder(const QString &programFolder);

// The folders the module is looked for in: the installation's
// (installedPortModuleFolder of the program's folder). The build tree keeps
// it in the same place relative to the programs built in it.
QStringList portModuleFolders();

// Loads the module from the first of folders that holds it. Returns null and
// sets *problem to what went wrong (the files tried and the loader's reason)
// when none loads.
const PortLibrary *loadPortLibrary(const QStringList &folders, QString *problem);

// The module from portModuleFolders(), loaded on the first call and kept for
// the run; raises Error when it cannot be loaded.
const PortLibrary &portLibrary();

} // namespace korva

#pragma once

#include "serial_line.h"

#include <functional>
#include <memory>

namespace korva {

class LoadedLine;
class PortLibrary;

// The window's serial port: a ComPort from the port module, which is loaded
// when the port is first opened or its choices are first listed. Until then
// the port only keeps its settings, closed. A module that cannot be loaded
// makes Open (and portChoices) raise Error saying so; the port stays closed.
class OnDemandPort : public SerialLine
{
    Q_OBJECT
public:
    // Where the module comes from; by default portLibrary(), which raises
    // Error when the module cannot be loaded.
    using LibrarySource = std::function<const PortLibrary &()>;

    explicit OnDemandPort(QObject *parent = nullptr);
    explicit OnDemandPort(LibrarySource library, QObject *parent = nullptr);
    ~OnDemandPort() override;

    bool Connected() const override;
    void setCustomBaudRate(qint32 baud) override;
    qint32 customBaudRate() const override { return m_customBaudRate; }
    void Open() override;
    void Close() override;
    QByteArray ReadStr(qint64 count) override;
    void Write(const QByteArray &bytes) override;
    void TransmitChar(char byte) override;
    void Flush() override;
    void CollectArrived() override;

    const LineSettings &settings() const override { return m_settings; }
    void applySettings(const LineSettings &settings) override;
    QList<PortInfo> portChoices() const override;

    // True once the module's port has been made (at the first Open).
    bool loaded() const { return m_line != nullptr; }

private:
    LoadedLine &line();
    // The port's operations on a port never opened: as ComPort's on a closed port.
    [[noreturn]] void raiseNotOpen() const;

    LibrarySource m_library;
    std::unique_ptr<LoadedLine> m_line;
    LineSettings m_settings;
    // The real port's own default; the window writes 115200 before every open.
    qint32 m_customBaudRate = 9600;
};

} // namespace korva

#pragma once

#include "line_settings.h"
#include "port_info.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;

namespace korva {

class SerialLine;

// The line-settings dialog, caption "Setup": six selectors ("Port", "Baud
// rate", "Data bits", "Stop bits", "Parity", "Flow control") and the buttons
// "OK" and "Cancel". It only shows and edits a LineSettings value; applying it
// is the caller's (see ShowSetupDialog).
//
// The port list shows each port with its description, manufacturer and serial
// number, and is read again from the port source each time it opens; any
// device path (a pseudo-terminal, a symbolic link) or a serial device server's
// tcp://HOST:PORT can be typed instead. The details of the chosen port are
// shown under it (for a device server: its address, or what is wrong with it). Choosing "Custom" baud rate
// asks for the rate.
class SetupDialog : public QDialog
{
    Q_OBJECT
public:
    using PortSource = std::function<QList<PortInfo>()>;

    // ports: the choices of "Port", by name only.
    SetupDialog(const LineSettings &current, const QStringList &ports, QWidget *parent = nullptr);
    SetupDialog(const LineSettings &current, const QList<PortInfo> &ports, QWidget *parent = nullptr);

    // Where the list is read from when it opens; none keeps the list as given.
    void setPortSource(PortSource source) { m_portSource = std::move(source); }
    // Reads the port list again, keeping what is typed or chosen.
    void refreshPorts();

    // The six selectors' values, with everything else taken from current.
    LineSettings settings() const;
    void setSettings(const LineSettings &settings);

    QComboBox *portBox() const { return m_port; }
    QComboBox *baudBox() const { return m_baud; }
    QComboBox *dataBitsBox() const { return m_dataBits; }
    QComboBox *stopBitsBox() const { return m_stopBits; }
    QComboBox *parityBox() const { return m_parity; }
    QComboBox *flowControlBox() const { return m_flow; }
    QLabel *portDetails() const { return m_portDetails; }

private:
    void setPorts(const QList<PortInfo> &ports);
    void showPortDetails();
    void onBaudActivated(int index);

    LineSettings m_base;
    PortSource m_portSource;
    QList<PortInfo> m_ports;
    QLabel *m_portDetails;
    // The baud rate shown before the user chose "Custom", kept when the rate
    // is not given.
    int m_baudBeforeCustom = 0;
    QComboBox *m_port;
    QComboBox *m_baud;
    QComboBox *m_dataBits;
    QComboBox *m_stopBits;
    QComboBox *m_parity;
    QComboBox *m_flow;
};

// Shows the modal "Setup" dialog on the port's current settings and the
// system's serial ports. "OK" remembers all six choices for the next run
// (QSettings), then applies them at once through the port's applySettings, whose
// Error (a renamed port that cannot be opened) reaches the caller; "Cancel"
// changes nothing. True when "OK" was chosen. beforeApply, when given, is
// told the chosen settings after the dialog has gone and before they apply.
bool ShowSetupDialog(SerialLine &port, QWidget *parent = nullptr,
                     const std::function<void(const LineSettings &)> &beforeApply = {});

} // namespace korva

#pragma once

#include "line_settings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace korva {

class ComPort;

// The line-settings dialog, caption "Setup": six selectors ("Port", "Baud
// rate", "Data bits", "Stop bits", "Parity", "Flow control") and the buttons
// "OK" and "Cancel". It only shows and edits a LineSettings value; applying it
// is the caller's (see ShowSetupDialog).
class SetupDialog : public QDialog
{
    Q_OBJECT
public:
    // ports: the choices of "Port"; a device path can also be typed there.
    SetupDialog(const LineSettings &current, const QStringList &ports, QWidget *parent = nullptr);

    // The six selectors' values, with everything else taken from current.
    LineSettings settings() const;
    void setSettings(const LineSettings &settings);

    QComboBox *portBox() const { return m_port; }
    QComboBox *baudBox() const { return m_baud; }
    QComboBox *dataBitsBox() const { return m_dataBits; }
    QComboBox *stopBitsBox() const { return m_stopBits; }
    QComboBox *parityBox() const { return m_parity; }
    QComboBox *flowControlBox() const { return m_flow; }

private:
    LineSettings m_base;
    QComboBox *m_port;
    QComboBox *m_baud;
    QComboBox *m_dataBits;
    QComboBox *m_stopBits;
    QComboBox *m_parity;
    QComboBox *m_flow;
};

// Shows the modal "Setup" dialog on the port's current settings and the
// system's serial ports. "OK" applies all six choices at once through
// ComPort::applySettings, whose Error (a renamed port that cannot be opened)
// reaches the caller; "Cancel" changes nothing. True when "OK" was chosen.
bool ShowSetupDialog(ComPort &port, QWidget *parent = nullptr);

} // namespace korva

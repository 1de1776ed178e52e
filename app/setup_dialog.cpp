#include "setup_dialog.h"

#include "com_port.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QComboBox *choices(QWidget *parent, const QList<QPair<QString, int>> &items)
{
    auto *box = new QComboBox(parent);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    return box;
}

// Selects the item holding value, adding one labelled text when none does.
void select(QComboBox *box, int value, const QString &text)
{
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(text, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace

SetupDialog::SetupDialog(const LineSettings &current, const QStringList &ports, QWidget *parent)
    : QDialog(parent)
    , m_base(current)
{
    setWindowTitle(tr("Setup"));
    setModal(true);

    m_port = new QComboBox(this);
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->addItems(ports);
    m_port->setMinimumContentsLength(28);
    m_port->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    QList<QPair<QString, int>> rates{{tr("Custom"), LineSettings::CustomBaud}};
    for (const qint32 rate : LineSettings::StandardBaudRates)
        rates.append({QString::number(rate), rate});
    m_baud = choices(this, rates);
    m_dataBits = choices(this, {{QStringLiteral("5"), QSerialPort::Data5},
                                {QStringLiteral("6"), QSerialPort::Data6},
                                {QStringLiteral("7"), QSerialPort::Data7},
                                {QStringLiteral("8"), QSerialPort::Data8}});
    m_stopBits = choices(this, {{QStringLiteral("1"), QSerialPort::OneStop},
                                {QStringLiteral("1.5"), QSerialPort::OneAndHalfStop},
                                {QStringLiteral("2"), QSerialPort::TwoStop}});
    m_parity = choices(this, {{tr("None"), QSerialPort::NoParity},
                              {tr("Odd"), QSerialPort::OddParity},
                              {tr("Even"), QSerialPort::EvenParity},
                              {tr("Mark"), QSerialPort::MarkParity},
                              {tr("Space"), QSerialPort::SpaceParity}});
    m_flow = choices(this, {{tr("None"), QSerialPort::NoFlowControl},
                            {tr("Hardware"), QSerialPort::HardwareControl},
                            {tr("Software"), QSerialPort::SoftwareControl}});

    auto *form = new QFormLayout;
    form->addRow(tr("Port"), m_port);
    form->addRow(tr("Baud rate"), m_baud);
    form->addRow(tr("Data bits"), m_dataBits);
    form->addRow(tr("Stop bits"), m_stopBits);
    form->addRow(tr("Parity"), m_parity);
    form->addRow(tr("Flow control"), m_flow);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    setSettings(current);
}

void SetupDialog::setSettings(const LineSettings &settings)
{
    m_base = settings;
    const int portIndex = m_port->findText(settings.portName);
    if (portIndex >= 0)
        m_port->setCurrentIndex(portIndex);
    m_port->setEditText(settings.portName);
    select(m_baud, settings.baudRate, QString::number(settings.baudRate));
    select(m_dataBits, settings.dataBits, QString::number(settings.dataBits));
    select(m_stopBits, settings.stopBits, QString::number(settings.stopBits));
    select(m_parity, settings.parity, QString::number(settings.parity));
    select(m_flow, settings.flowControl, QString::number(settings.flowControl));
}

LineSettings SetupDialog::settings() const
{
    LineSettings chosen = m_base;
    const QString port = m_port->currentText().trimmed();
    if (!port.isEmpty())
        chosen.portName = port;
    chosen.baudRate = m_baud->currentData().toInt();
    chosen.dataBits = static_cast<QSerialPort::DataBits>(m_dataBits->currentData().toInt());
    chosen.stopBits = static_cast<QSerialPort::StopBits>(m_stopBits->currentData().toInt());
    chosen.parity = static_cast<QSerialPort::Parity>(m_parity->currentData().toInt());
    chosen.flowControl = static_cast<QSerialPort::FlowControl>(m_flow->currentData().toInt());
    return chosen;
}

bool ShowSetupDialog(ComPort &port, QWidget *parent)
{
    LineSettings chosen;
    {
        SetupDialog dialog(port.settings(), ComPort::availablePorts(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = dialog.settings();
    }
    // Applied after the dialog has gone, so that an error is shown on its own.
    port.applySettings(chosen);
    return true;
}

} // namespace korva

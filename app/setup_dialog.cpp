/*
 * Lets the user pick a port and its line settings, then saves and applies them. ShowSetupDialog
 * runs the whole course: it opens the dialog on the port's current settings, reads the choice
 * back, stores it and hands it to the port. In the dialog, setSettings fills the controls and
 * settings() reads them, with m_base supplying what the controls leave open. The port list is read
 * again at each opening of its popup, while text typed by the user is kept.
 */
#include "setup_dialog.h"

#include "serial_line.h"
#include "remembered_settings.h"
#include "tcp_address.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace korva {

namespace {

QComboBox *choices(QWidget *parent, const QList<QPair<QString, int>> &items)
{
    // Each value travels as the item's data, so the code reads it back without parsing the label,
    // which may be translated.
    auto *box = new QComboBox(parent);
    for (const auto &[text, value] : items)
        box->addItem(text, value);
    return box;
}

// Selects the item holding value, adding one labelled text when none does.
void select(QComboBox *box, int value, const QString &text)
{
    // Looked up by value and not by label. An unlisted rate such as 250000 gets an item of its
    // own, so the box can show it instead of falling back to another choice.
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(text, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

QList<PortInfo> byName(const QStringList &names)
{
    QList<PortInfo> ports;
    // Only names are known here, so the other three columns stay empty.
    for (const QString &name : names)
        ports.append({name, {}, {}, {}});
    return ports;
}

// The port selector: its list, a table of name, description, manufacturer and
// serial number, is read again each time it opens.
class PortBox : public QComboBox
{
public:
    PortBox(QWidget *parent, std::function<void()> beforeShow)
        : QComboBox(parent)
        , m_beforeShow(std::move(beforeShow))
    {
    }
    void showPopup() override
    {
        // Must come before the measuring below, so that the column widths are those of the fresh
        // rows.
        m_beforeShow();
        if (auto *table = qobject_cast<QTreeView *>(view())) {
            for (int column = 0; column < model()->columnCount(); ++column)
                table->resizeColumnToContents(column);
            int width = 0;
            for (int column = 0; column < model()->columnCount(); ++column)
                width += table->columnWidth(column);
            // The popup would otherwise be only as wide as the box and cut off the columns; the 4
            // pixels are spare room.
            table->setMinimumWidth(width + 4);
        }
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforeShow;
};

} // namespace

SetupDialog::SetupDialog(const LineSettings &current, const QStringList &ports, QWidget *parent)
    : SetupDialog(current, byName(ports), parent)
{
}

SetupDialog::SetupDialog(const LineSettings &current, const QList<PortInfo> &ports, QWidget *parent)
    : QDialog(parent)
    , m_base(current)
{
    setWindowTitle(tr("Setup"));
    setModal(true);

    // The callback holds this; the box is a child of the dialog and goes with it.
    m_port = new PortBox(this, [this] { refreshPorts(); });
    m_port->setEditable(true);
    // Text typed by the user is not added as a row, so the list holds only the ports it was given.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    auto *table = new QTreeView(m_port);
    table->setRootIsDecorated(false);
    table->setAllColumnsShowFocus(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->header()->setStretchLastSection(false);
    // setPorts casts the box's model and view to exactly these two types without a check, so both
    // must be in place before it is first called, and changing either means changing setPorts.
    m_port->setModel(new QStandardItemModel(0, 4, m_port));
    m_port->setView(table);
    m_port->setMinimumContentsLength(28);
    // The box keeps a width of about 28 characters, however long the port names are.
    m_port->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_portDetails = new QLabel(this);
    m_portDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_portDetails->setWordWrap(true);
    setPorts(ports);
    // Connected after the first fill, so adding rows does not trigger the details; setSettings
    // shows them at the end of construction.
    connect(m_port, &QComboBox::currentTextChanged, this, &SetupDialog::showPortDetails);
    auto *portField = new QWidget(this);
    auto *portLayout = new QVBoxLayout(portField);
    portLayout->setContentsMargins(0, 0, 0, 0);
    portLayout->setSpacing(2);
    portLayout->addWidget(m_port);
    portLayout->addWidget(m_portDetails);

    QList<QPair<QString, int>> rates{{tr("Custom"), LineSettings::CustomBaud}};
    for (const qint32 rate : LineSettings::StandardBaudRates)
        rates.append({QString::number(rate), rate});
    m_baud = choices(this, rates);
    // activated is sent for the user's choices only. Selecting an item from code, as setSettings
    // and onBaudActivated do, therefore does not open the custom rate box.
    connect(m_baud, &QComboBox::activated, this, &SetupDialog::onBaudActivated);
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
    form->addRow(tr("Port"), portField);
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

    // Comes last because it selects in all the boxes and writes the details label, which must
    // exist by then.
    setSettings(current);
}

void SetupDialog::setPorts(const QList<PortInfo> &ports)
{
    // Kept beside the model so that showPortDetails can look up a port by name.
    m_ports = ports;
    auto *model = static_cast<QStandardItemModel *>(m_port->model());
    // Removes the rows only, so the model keeps its four columns; the box's current text may
    // change, which is why refreshPorts saves it first.
    model->removeRows(0, model->rowCount());
    model->setHorizontalHeaderLabels({tr("Port"), tr("Description"), tr("Manufacturer"), tr("Serial number")});
    for (const PortInfo &port : ports) {
        QList<QStandardItem *> row;
        for (const QString &text : {port.name, port.description, port.manufacturer, port.serialNumber}) {
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            row << item;
        }
        row.constFirst()->setToolTip(port.details());
        model->appendRow(row);
    }
    static_cast<QTreeView *>(m_port->view())->header()->setVisible(true);
}

void SetupDialog::refreshPorts()
{
    // Without a source the list given to the constructor stays.
    if (!m_portSource)
        return;
    const QString typed = m_port->currentText();
    // Emptying and refilling the list would send a series of text changes, each updating the
    // details. They are held back here, and the details are updated once at the end.
    const QSignalBlocker quiet(m_port);
    setPorts(m_portSource());
    const int index = m_port->findText(typed);
    if (index >= 0)
        m_port->setCurrentIndex(index);
    // Set after the index, so the user's text returns even when the port has left the list; a
    // listed port is also the highlighted row.
    m_port->setEditText(typed);
    showPortDetails();
}

void SetupDialog::showPortDetails()
{
    const QString name = m_port->currentText().trimmed();
    // Tested before the list, since a network address is typed in and need not appear there. The
    // label then shows either the parsed address or what is wrong with it.
    if (isTcpPortName(name)) {
        QString problem;
        const TcpAddress address = parseTcpAddress(name, &problem);
        m_portDetails->setText(problem.isEmpty()
                                   ? tr("Serial device server at %1 (raw TCP); its line settings are the server's")
                                         .arg(address.text())
                                   : problem);
        return;
    }
    for (const PortInfo &port : std::as_const(m_ports)) {
        if (port.name == name) {
            m_portDetails->setText(port.details().isEmpty() ? tr("No details reported") : port.details());
            return;
        }
    }
    // An unlisted name is accepted, and settings() returns it like any other.
    m_portDetails->setText(name.isEmpty() ? QString() : tr("Not in the system's list: used as typed"));
}

void SetupDialog::onBaudActivated(int index)
{
    const int chosen = m_baud->itemData(index).toInt();
    if (chosen != LineSettings::CustomBaud) {
        // Remembers the last real rate, which a cancelled custom entry returns to.
        m_baudBeforeCustom = chosen;
        return;
    }
    bool ok = false;
    // With no positive rate to start from, the entry box opens at 115200.
    const int start = m_baudBeforeCustom > 0 ? m_baudBeforeCustom : 115200;
    // The lower limit of 50 matches loadLineSettings, which ignores smaller stored rates other
    // than the custom choice.
    const int rate = QInputDialog::getInt(this, tr("Custom baud rate"), tr("Baud rate (bits per second):"), start,
                                          50, 4000000, 1, &ok);
    // With 9600 selected before, entering 250000 adds and selects "250000", while Cancel selects
    // 9600 again. The box thus does not stay on "Custom" unless that was its setting before.
    select(m_baud, ok ? rate : m_baudBeforeCustom, QString::number(ok ? rate : m_baudBeforeCustom));
    m_baudBeforeCustom = m_baud->currentData().toInt();
}

void SetupDialog::setSettings(const LineSettings &settings)
{
    // settings() starts from this copy, so it must be replaced together with what the controls
    // show.
    m_base = settings;
    m_baudBeforeCustom = settings.baudRate;
    const int portIndex = m_port->findText(settings.portName);
    if (portIndex >= 0)
        m_port->setCurrentIndex(portIndex);
    // Set even when the port was found above; for a port not in the list this alone makes its name
    // appear.
    m_port->setEditText(settings.portName);
    // Here and below, a value without an item is added with its number as label, so opening the
    // dialog and pressing OK does not alter it.
    select(m_baud, settings.baudRate, QString::number(settings.baudRate));
    select(m_dataBits, settings.dataBits, QString::number(settings.dataBits));
    select(m_stopBits, settings.stopBits, QString::number(settings.stopBits));
    select(m_parity, settings.parity, QString::number(settings.parity));
    select(m_flow, settings.flowControl, QString::number(settings.flowControl));
    showPortDetails();
}

LineSettings SetupDialog::settings() const
{
    LineSettings chosen = m_base;
    // Blanks around the name are dropped, and a field left empty keeps the port name the dialog
    // was filled with.
    const QString port = m_port->currentText().trimmed();
    if (!port.isEmpty())
        chosen.portName = port;
    chosen.baudRate = m_baud->currentData().toInt();
    chosen.dataBits = static_cast<QSerialPort::DataBits>(m_dataBits->currentData().toInt());
    // The data counts, not the label: "1.5" yields OneAndHalfStop, whose value is 3.
    chosen.stopBits = static_cast<QSerialPort::StopBits>(m_stopBits->currentData().toInt());
    chosen.parity = static_cast<QSerialPort::Parity>(m_parity->currentData().toInt());
    chosen.flowControl = static_cast<QSerialPort::FlowControl>(m_flow->currentData().toInt());
    return chosen;
}

bool ShowSetupDialog(SerialLine &port, QWidget *parent, const std::function<void(const LineSettings &)> &beforeApply)
{
    // Declared outside the block so that the choice outlives the dialog.
    LineSettings chosen;
    {
        SetupDialog dialog(port.settings(), port.portChoices(), parent);
        // Lets the popup ask the port for a fresh list; the reference is used only while the
        // dialog lives, within this block.
        dialog.setPortSource([&port] { return port.portChoices(); });
        // Leaves before anything is saved or applied, so Cancel changes neither the port nor the
        // remembered settings.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = dialog.settings();
    }
    QSettings remembered;
    // Saved before it is applied, so the choice is remembered whatever the port then makes of it.
    saveLineSettings(remembered, chosen);
    // Applied after the dialog has gone, so that an error is shown on its own.
    if (beforeApply)
        beforeApply(chosen);
    // Comes after beforeApply, which thus runs while the port still has its old settings and can
    // finish or stop work that depends on them.
    port.applySettings(chosen);
    return true;
}

} // namespace korva

#include "moc_setup_dialog.cpp"

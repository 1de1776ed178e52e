#include "check_group.h"

#include "check_result.h"
#include "difference_mark.h"
#include "error.h"
#include "messages.h"
#include "packing.h"
#include "result_message.h"
#include "row_walk.h"
#include "settings_compare.h"
#include "settings_fields.h"
#include "settings_file_layout.h"
#include "trace_log.h"
#include "trace_window.h"
#include "value_panel.h"
#include "verify_message.h"
#include "widget_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QWidget>

using namespace korva;

namespace {

const QString kVerifyKey = QStringLiteral("check/verifyAfterSend");

// A system record sent with an empty serial number (byte 0 is 0, as a locked
// "SN:" sends it) leaves the module's own: what the module should hold then
// is the record sent with the serial number it had.
QByteArray withSerialKept(QByteArray sent, std::span<const quint8> system)
{
    const auto offset = qsizetype(kSerialNumberField.offset);
    if (sent.at(offset) == 0) {
        const auto count = qsizetype(byteCount(kSerialNumberField));
        sent.replace(offset, count, reinterpret_cast<const char *>(system.data()) + offset, count);
    }
    return sent;
}

QString moduleToolTip(const QString &value)
{
    return QStringLiteral("Module: %1").arg(value.isEmpty() ? QStringLiteral("(empty)") : value);
}

} // namespace

CheckGroup::CheckGroup(QWidget *window, WidgetPanel &panel, ModuleSession &session, Tell tell)
    : m_panel(panel)
    , m_session(session)
    , m_reader(session)
    , m_tell(std::move(tell))
    , m_verify(window->findChild<QCheckBox *>(QStringLiteral("CheckBox_Verify_Send")))
    , m_trace(new TraceWindow(window))
{
    m_verify->setChecked(QSettings().value(kVerifyKey, false).toBool());
    connect(m_verify, &QCheckBox::toggled, this, [](bool on) { QSettings().setValue(kVerifyKey, on); });
    connect(window->findChild<QAbstractButton *>(QStringLiteral("Button_Compare")), &QAbstractButton::clicked, this,
            [this] { compare(); });
    connect(window->findChild<QAbstractButton *>(QStringLiteral("Button_Trace")), &QAbstractButton::clicked, this,
            [this] { showTrace(); });

    connect(&m_session, &ModuleSession::traced, m_trace, &TraceWindow::add);
    connect(&m_reader, &SettingsReader::loadEnded, this, [this](const OperationResult &result) { m_tell(result); });
    connect(&m_reader, &SettingsReader::finished, this, &CheckGroup::onRead);
    connect(&m_reader, &SettingsReader::failed, this, &CheckGroup::onReadFailed);

    auto *group = window->findChild<QWidget *>(QStringLiteral("GroupBox_Check"));
    m_result = new CheckResult(group, [this] { return isBusy() || m_session.sendAllRunning(); });
    for (const char *button : {"Button_All_Send", "Button_Compare"})
        connect(window->findChild<QAbstractButton *>(QLatin1String(button)), &QAbstractButton::clicked, m_result,
                &CheckResult::refreshSoon);
    connect(&m_session, &ModuleSession::sendAllFinished, m_result, &CheckResult::refreshSoon);

    m_readBackTimer.setSingleShot(true);
    m_readBackTimer.setInterval(kReadBackDelayMs);
    connect(&m_readBackTimer, &QTimer::timeout, this, &CheckGroup::readBack);
    m_compareTimer.setSingleShot(true);
    m_compareTimer.setInterval(20);
    connect(&m_compareTimer, &QTimer::timeout, this, &CheckGroup::startCompare);
    watchForEdits();
}

CheckGroup::~CheckGroup() = default;

bool CheckGroup::verifyAfterSend() const { return m_verify->isChecked(); }

std::optional<ModuleRead> CheckGroup::reading() const
{
    switch (m_reading) {
    case Reading::Compare: return ModuleRead::Compare;
    case Reading::ReadBack: return ModuleRead::ReadBack;
    case Reading::None: break;
    }
    return std::nullopt;
}

std::optional<ModuleRead> CheckGroup::pendingRead() const
{
    if (m_reading == Reading::None && m_compareTimer.isActive())
        return ModuleRead::Compare;
    if (m_reading == Reading::None && m_readBackTimer.isActive() && !m_sent.empty())
        return ModuleRead::ReadBack;
    return reading();
}

void CheckGroup::abandon()
{
    m_compareTimer.stop();
    m_readBackTimer.stop();
    m_sent.clear();
}

void CheckGroup::showTrace()
{
    m_trace->show();
    m_trace->raise();
    m_trace->activateWindow();
}

void CheckGroup::traceToFile(const QString &path)
{
    m_traceLog = std::make_unique<TraceLog>(path);
    connect(&m_session, &ModuleSession::traced, this, [this](const TraceEvent &event) { m_traceLog->add(event); });
}

void CheckGroup::compare()
{
    clearMarks();
    if (!m_session.isConnected()) {
        ShowMessage(msgComPortNotConnect());
        return;
    }
    m_readBackTimer.stop();
    m_sent.clear();
    startCompare();
}

void CheckGroup::startCompare()
{
    if (m_session.isWindowOpen() || m_session.sendAllRunning()) {
        m_compareTimer.start();
        return;
    }
    if (!m_session.isConnected())
        return;
    m_reading = Reading::Compare;
    m_reader.start();
}

void CheckGroup::onRead(const ModuleSettings &settings)
{
    if (m_reading != Reading::Compare)
        return;
    m_reading = Reading::None;
    ValuePanel module;
    showModuleSettings(module, settings.image, settings.network, settings.mac);
    QList<SettingDifference> differences = compareSettings(m_panel, module, CompareRule::AsLoaded);
    // A locked serial number is never sent: the module keeps its own.
    const QString serial = controlName(kSerialNumberField);
    if (!m_panel.isEnabled(serial))
        differences.removeIf([&serial](const SettingDifference &difference) { return difference.control == serial; });
    for (const SettingDifference &difference : differences)
        mark(difference.control, difference.second);
    m_result->show(differences.isEmpty() ? QStringLiteral("Compare: same")
                                         : QStringLiteral("Compare: %1 differ").arg(differences.size()));
    m_result->refreshSoon();
    ShowMessage(differenceMessage(differences.size()));
}

void CheckGroup::onReadFailed(Operation operation, Outcome outcome, const QString &refusal)
{
    if (m_reading != Reading::Compare)
        return;
    m_reading = Reading::None;
    m_result->show(QStringLiteral("Compare: no answer"));
    m_result->refreshSoon();
    if (!refusal.isEmpty()) {
        ShowException(refusal);
        return;
    }
    // " Not Ready " and an incomplete load all have been said already; the
    // network and MAC reads drop a short answer without a word.
    if (outcome == Outcome::ShortReply && operation != Operation::LoadAll)
        ShowMessage(QStringLiteral(" Incomplete answer from the module (%1). Nothing was compared. ")
                        .arg(QLatin1String(operationName(operation))));
}

void CheckGroup::sectionEnded(const OperationResult &result)
{
    m_result->refreshSoon();
    if (!verifyAfterSend())
        return;
    if (!result.done()) {
        // The module did not take it; " Not Ready " says so.
        if (!m_session.sendAllRunning())
            m_sent.clear();
        return;
    }
    switch (result.operation) {
    case Operation::ChannelSet: m_sent[channelSection(result.channel - 1)] = result.payload; break;
    case Operation::AuxSet: m_sent[Section::Aux] = result.payload; break;
    default:
        // The serial number the module had is the last load's (a write always
        // follows one since the port was opened).
        m_sent[Section::System] = withSerialKept(result.payload, sectionIn(m_session.settingsImage(), Section::System));
        break;
    }
    // The sections of a full send are read back once, after the last.
    if (!m_session.sendAllRunning())
        m_readBackTimer.start();
}

void CheckGroup::readBack()
{
    if (m_sent.empty())
        return;
    // Never cut into an exchange under way.
    if (m_session.isWindowOpen() || m_session.sendAllRunning()) {
        m_readBackTimer.start();
        return;
    }
    if (!m_session.isConnected()) {
        m_sent.clear();
        return;
    }
    m_reading = Reading::ReadBack;
    ModuleRequest *request = nullptr;
    try {
        request = m_session.loadAll();
    } catch (const Error &error) {
        // The port refused the command: nothing is read back.
        m_reading = Reading::None;
        m_sent.clear();
        m_result->refreshSoon();
        ShowException(error.message());
        return;
    }
    request->whenDone(this, [this](const OperationResult &result) { onReadBack(result); });
}

void CheckGroup::onReadBack(const OperationResult &result)
{
    m_reading = Reading::None;
    m_result->refreshSoon();
    m_tell(result);
    if (result.done())
        verify(result.image);
}

void CheckGroup::verify(const SettingsImage &image)
{
    const QList<SettingDifference> unheld = unheldSettings(std::exchange(m_sent, {}), image);
    clearMarks();
    for (const SettingDifference &difference : unheld)
        mark(difference.control, difference.second);
    m_result->show(unheld.isEmpty() ? QStringLiteral("Verify: Send OK")
                                    : QStringLiteral("Verify: %1 differ").arg(unheld.size()));
    m_result->refreshSoon();
    ShowMessage(unheld.isEmpty() ? msgSendOk() : verifyMessage(unheld));
}

void CheckGroup::mark(const QString &control, const QString &moduleValue)
{
    QWidget *widget = m_panel.widget(control);
    Mark &m = m_marks[control];
    if (!m.frame) {
        m.toolTip = widget->toolTip();
        m.description = widget->accessibleDescription();
        m.frame = new DifferenceMark(widget);
    }
    widget->setToolTip(moduleToolTip(moduleValue));
    widget->setAccessibleDescription(QStringLiteral("Differs from the module. ") + moduleToolTip(moduleValue));
}

void CheckGroup::clearMark(const QString &control)
{
    const auto it = m_marks.find(control);
    if (it == m_marks.end())
        return;
    delete it->frame.data();
    m_panel.widget(control)->setToolTip(it->toolTip);
    m_panel.widget(control)->setAccessibleDescription(it->description);
    m_marks.erase(it);
}

void CheckGroup::clearMarks() { clearMarks(m_marks.keys()); }

void CheckGroup::clearMarks(const QStringList &controls)
{
    for (const QString &control : controls)
        clearMark(control);
}

QStringList CheckGroup::markedControls() const
{
    QStringList controls = m_marks.keys();
    controls.sort();
    return controls;
}

// Any change of a marked control's value clears its mark: an edit, a load,
// an opened file.
void CheckGroup::watchForEdits()
{
    for (const SettingsFileLine &line : settingsFileLines()) {
        QWidget *widget = m_panel.widget(line.control);
        const QString name = line.control;
        auto clear = [this, name] { clearMark(name); };
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            connect(edit, &QLineEdit::textChanged, this, clear);
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            connect(combo, &QComboBox::currentIndexChanged, this, clear);
            connect(combo, &QComboBox::editTextChanged, this, clear);
        } else if (auto *box = qobject_cast<QCheckBox *>(widget))
            connect(box, &QCheckBox::toggled, this, clear);
    }
}

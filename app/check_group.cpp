/*
 * Connects the check buttons, the verify box and the session's trace to a CheckTool and shows what
 * the tool reports. A compare or a read-back ends in onCompared(), onCompareFailed() or
 * onVerified(), which write the result line, frame the controls that differ and may show a
 * message. The marks are held by field in m_marks, together with the texts they replace on the
 * control. Edits of a control come back through watchForEdits() and take its mark away.
 */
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

// "12" gives "Module: 12" and an empty value "Module: (empty)", so that an empty field on the
// module does not look like a missing text.
QString moduleToolTip(const QString &value)
{
    return QStringLiteral("Module: %1").arg(value.isEmpty() ? QStringLiteral("(empty)") : value);
}

// Nothing stays nothing; a read other than a compare counts as a read-back.
std::optional<ModuleRead> asModuleRead(std::optional<CheckTool::Read> read)
{
    if (!read)
        return std::nullopt;
    return *read == CheckTool::Read::Compare ? ModuleRead::Compare : ModuleRead::ReadBack;
}

} // namespace

CheckGroup::CheckGroup(QWidget *window, WidgetPanel &panel, ModuleSession &session, Tell tell)
    : m_panel(panel)
    , m_session(session)
    , m_tool(session, panel)
    , m_tell(std::move(tell))
    , m_verify(window->findChild<QCheckBox *>(QStringLiteral("CheckBox_Verify_Send")))
    , m_trace(new TraceWindow(window))
{
    // Restored before toggled is connected, so that starting up does not write the setting back.
    // The tool therefore has to be told the state by hand on the next line.
    m_verify->setChecked(QSettings().value(kVerifyKey, false).toBool());
    m_tool.setVerifying(m_verify->isChecked());
    connect(m_verify, &QCheckBox::toggled, this, [this](bool on) {
        m_tool.setVerifying(on);
        QSettings().setValue(kVerifyKey, on);
    });
    connect(window->findChild<QAbstractButton *>(QStringLiteral("Button_Compare")), &QAbstractButton::clicked, this,
            [this] { compare(); });
    connect(window->findChild<QAbstractButton *>(QStringLiteral("Button_Trace")), &QAbstractButton::clicked, this,
            [this] { showTrace(); });

    connect(&m_session, &ModuleSession::traced, m_trace, &TraceWindow::add);
    connect(&m_tool, &CheckTool::loadEnded, this, [this](const OperationResult &result) { m_tell(result); });
    connect(&m_tool, &CheckTool::compared, this, &CheckGroup::onCompared);
    connect(&m_tool, &CheckTool::compareFailed, this, &CheckGroup::onCompareFailed);
    connect(&m_tool, &CheckTool::verified, this, &CheckGroup::onVerified);
    connect(&m_tool, &CheckTool::refused, this, [](const QString &error) { ShowException(error); });

    // The result's label and busy bar become children of this group box, and their position is
    // relative to it.
    auto *group = window->findChild<QWidget *>(QStringLiteral("GroupBox_Check"));
    // The tool knows only its own reads, so a send of all sections is asked of the session as
    // well.
    m_result = new CheckResult(group, [this] { return isBusy() || m_session.sendAllRunning(); });
    // refreshSoon() is queued: the busy state is looked at after the click's other handlers have
    // run, whatever the order they were connected in.
    for (const char *button : {"Button_All_Send", "Button_Compare"})
        connect(window->findChild<QAbstractButton *>(QLatin1String(button)), &QAbstractButton::clicked, m_result,
                &CheckResult::refreshSoon);
    connect(&m_tool, &CheckTool::busyChanged, m_result, &CheckResult::refreshSoon);
    connect(&m_session, &ModuleSession::sendAllFinished, m_result, &CheckResult::refreshSoon);
    watchForEdits();
}

// Defined here, where TraceLog is a complete type; the header only declares it, and the unique_ptr
// needs the whole type to delete it.
CheckGroup::~CheckGroup() = default;

bool CheckGroup::verifyAfterSend() const { return m_verify->isChecked(); }

std::optional<ModuleRead> CheckGroup::reading() const { return asModuleRead(m_tool.reading()); }

std::optional<ModuleRead> CheckGroup::pendingRead() const { return asModuleRead(m_tool.pendingRead()); }

void CheckGroup::showTrace()
{
    // show() alone does nothing for a trace window already open behind others; the next two calls
    // bring it to the front and give it the focus.
    m_trace->show();
    m_trace->raise();
    m_trace->activateWindow();
}

void CheckGroup::traceToFile(const QString &path)
{
    // Made before the connection: when the file cannot be opened this raises and no event is sent
    // to a log that does not exist.
    m_traceLog = std::make_unique<TraceLog>(path);
    connect(&m_session, &ModuleSession::traced, this, [this](const TraceEvent &event) { m_traceLog->add(event); });
}

void CheckGroup::compare()
{
    // Marks go before the port is checked, so even a compare that cannot start leaves none of the
    // earlier ones standing.
    clearMarks();
    if (!m_session.isConnected()) {
        ShowMessage(msgComPortNotConnect());
        return;
    }
    m_tool.compare();
}

void CheckGroup::onCompared(const QList<SettingDifference> &differences)
{
    // The second value of a difference is the module's; it goes into the tooltip, while the
    // control keeps its own.
    for (const SettingDifference &difference : differences)
        mark(difference.field, difference.second);
    m_result->show(differences.isEmpty() ? QStringLiteral("Compare: same")
                                         : QStringLiteral("Compare: %1 differ").arg(differences.size()));
    m_result->refreshSoon();
    ShowMessage(differenceMessage(differences.size()));
}

void CheckGroup::onCompareFailed(Operation operation, Outcome outcome)
{
    m_result->show(QStringLiteral("Compare: no answer"));
    m_result->refreshSoon();
    // " Not Ready " and an incomplete load all have been said already; the
    // network and MAC reads drop a short answer without a word.
    if (outcome == Outcome::ShortReply && operation != Operation::LoadAll)
        ShowMessage(QStringLiteral(" Incomplete answer from the module (%1). Nothing was compared. ")
                        .arg(QLatin1String(operationName(operation))));
}

void CheckGroup::onVerified(const QList<SettingDifference> &unheld)
{
    // A read-back does not pass through compare(), so marks from an earlier check are still there
    // and have to go first.
    clearMarks();
    for (const SettingDifference &difference : unheld)
        mark(difference.field, difference.second);
    m_result->show(unheld.isEmpty() ? QStringLiteral("Verify: Send OK")
                                    : QStringLiteral("Verify: %1 differ").arg(unheld.size()));
    m_result->refreshSoon();
    ShowMessage(unheld.isEmpty() ? msgSendOk() : verifyMessage(unheld));
}

void CheckGroup::mark(FieldId field, const QString &moduleValue)
{
    QWidget *widget = m_panel.widget(field);
    // Creates an empty entry for a field not marked yet, which the missing frame then tells apart.
    Mark &m = m_marks[field];
    if (!m.frame) {
        // Saved only when the frame is new. Marking a field twice would otherwise store "Module:
        // ..." as the control's own tooltip, and clearing would put that back.
        m.toolTip = widget->toolTip();
        m.description = widget->accessibleDescription();
        m.frame = new DifferenceMark(widget);
    }
    widget->setToolTip(moduleToolTip(moduleValue));
    widget->setAccessibleDescription(QStringLiteral("Differs from the module. ") + moduleToolTip(moduleValue));
}

void CheckGroup::clearMark(FieldId field)
{
    // Runs on each change of a watched control, mostly without a mark to clear, so an unmarked
    // field is left alone, tooltip included.
    const auto it = m_marks.find(field);
    if (it == m_marks.end())
        return;
    // The frame is a child of the control's parent and may be gone already; the QPointer is null
    // then, and deleting null does nothing.
    delete it->frame.data();
    m_panel.widget(field)->setToolTip(it->toolTip);
    m_panel.widget(field)->setAccessibleDescription(it->description);
    m_marks.erase(it);
}

// keys() returns a list of its own, so clearMark() can erase from m_marks while the loop runs over
// it.
void CheckGroup::clearMarks() { clearMarks(m_marks.keys()); }

void CheckGroup::clearMarks(const QList<FieldId> &fields)
{
    for (const FieldId field : fields)
        clearMark(field);
}

QStringList CheckGroup::markedControls() const
{
    QStringList controls;
    for (const FieldId field : m_marks.keys())
        controls << settingLine(field).control;
    // A QHash has no fixed order; sorting gives the same list for the same marks.
    controls.sort();
    return controls;
}

// Any change of a marked control's value clears its mark: an edit, a load,
// an opened file.
void CheckGroup::watchForEdits()
{
    for (const SettingsFileLine &line : settingsFileLines()) {
        QWidget *widget = m_panel.widget(line.id);
        auto clear = [this, field = line.id] { clearMark(field); };
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            connect(edit, &QLineEdit::textChanged, this, clear);
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // Typing into an editable combo box changes its text without changing its index, so
            // both signals are needed. When one change sends both, the second finds no mark and
            // does nothing.
            connect(combo, &QComboBox::currentIndexChanged, this, clear);
            connect(combo, &QComboBox::editTextChanged, this, clear);
        } else if (auto *box = qobject_cast<QCheckBox *>(widget))
            connect(box, &QCheckBox::toggled, this, clear);
    }
}

#include "moc_check_group.cpp"

#pragma once

#include "messages.h"
#include "module_session.h"
#include "record_compare.h"
#include "check_tool.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CheckResult;
class DifferenceMark;
class QCheckBox;
class QWidget;
class TraceWindow;
class WidgetPanel;

namespace korva { class TraceLog; }

// The window's "Check" group: the view of a CheckTool (compare the controls
// with the module, verify a send by reading it back) and the trace of the
// line. The group holds the buttons, the "Verify after Send" box (remembered
// in QSettings), the marks, the last result (CheckResult) and the message
// boxes; the tool holds the logic.
//
// The tool's reads never reach the controls; what the user is told of them
// goes through the window (Tell, which keeps their " Load OK " to itself).
// The window hands every section's result to sectionEnded(). A mark clears
// when its control changes, on a load or an opened file that shows a new
// value in it, and on a new compare.
class CheckGroup : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReadBackDelayMs = korva::CheckTool::kReadBackDelayMs;

    // Tells the user what came of one of the group's reads.
    using Tell = std::function<void(const korva::OperationResult &result)>;

    CheckGroup(QWidget *window, WidgetPanel &panel, korva::ModuleSession &session, Tell tell);
    ~CheckGroup() override;

    bool isReading() const { return m_tool.reading().has_value(); }
    // A read is under way or a read-back waits for its turn.
    bool isBusy() const { return m_tool.isBusy(); }
    // The read under way: a compare's or a read-back's.
    std::optional<ModuleRead> reading() const;
    // The same, or one that waits for its turn.
    std::optional<ModuleRead> pendingRead() const;
    // Stops what waits for its turn and forgets the sections sent; a read
    // under way ends with its window.
    void abandon() { m_tool.abandon(); }

    void compare();
    // A section's send ended: with "Verify after Send" ticked, what got out
    // is read back (after the last section of a send of all sections).
    void sectionEnded(const korva::OperationResult &result) { m_tool.sectionEnded(result); }
    bool verifyAfterSend() const;
    TraceWindow &traceWindow() { return *m_trace; }
    void showTrace();
    // Also writes the trace to a file; raises korva::Error when it cannot.
    void traceToFile(const QString &path);

    QStringList markedControls() const;
    void clearMarks();
    void clearMarks(const QList<korva::FieldId> &fields);
    CheckResult &result() { return *m_result; }

private:
    void onCompared(const QList<korva::SettingDifference> &differences);
    void onCompareFailed(korva::Operation operation, korva::Outcome outcome);
    void onVerified(const QList<korva::SettingDifference> &unheld);
    void mark(korva::FieldId field, const QString &moduleValue);
    void clearMark(korva::FieldId field);
    void watchForEdits();

    WidgetPanel &m_panel;
    korva::ModuleSession &m_session;
    korva::CheckTool m_tool;
    Tell m_tell;
    QCheckBox *m_verify = nullptr;
    CheckResult *m_result = nullptr;
    TraceWindow *m_trace = nullptr;
    std::unique_ptr<korva::TraceLog> m_traceLog;

    struct Mark {
        QPointer<DifferenceMark> frame;
        QString toolTip; // the control's own, put back when the mark clears
        QString description;
    };
    QHash<korva::FieldId, Mark> m_marks;
};

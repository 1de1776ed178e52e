#pragma once

#include "messages.h"
#include "module_session.h"
#include "record_compare.h"
#include "settings_reader.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CheckResult;
class DifferenceMark;
class QCheckBox;
class QWidget;
class TraceWindow;
class WidgetPanel;

namespace korva { class TraceLog; }

// The window's "Check" group: compare the controls with the module, verify a
// send by reading it back, and the trace of the line.
//
// Compare waits for an exchange under way (a reply window, a send of all
// sections) to end, then reads the module whole (load all, network, MAC) without changing
// any control, then marks every control whose shown value differs from what
// a load would show, with the module's value as its tooltip, and says how
// many differ. With "Verify after Send" ticked, every section that a "Send
// Set" button or a send of all sections got out is read back (one load all,
// 500 ms after its command, as the sections of a full send follow each other)
// and compared byte for byte with what was sent: " Send OK " only when the
// module holds it all, else the marks and the count. Unticked, nothing but
// the user's own commands goes on the line.
//
// The group's reads are its own requests: their data never reaches the
// controls, and what the user is told of them goes through the window (Tell,
// which keeps their " Load OK " to itself). The window hands every section's
// result to sectionEnded(). A mark clears when its control changes, on a load
// or an opened file that shows a new value in it, and on a new compare. The
// last result stays in the group (CheckResult) until the next.
class CheckGroup : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReadBackDelayMs = 300;

    // Tells the user what came of one of the group's reads.
    using Tell = std::function<void(const korva::OperationResult &result)>;

    CheckGroup(QWidget *window, WidgetPanel &panel, korva::ModuleSession &session, Tell tell);
    ~CheckGroup() override;

    bool isReading() const { return m_reading != Reading::None; }
    // A read is under way or a read-back waits for its turn.
    bool isBusy() const { return isReading() || m_readBackTimer.isActive() || m_compareTimer.isActive(); }
    // The read under way: a compare's or a read-back's.
    std::optional<ModuleRead> reading() const;
    // The same, or one that waits for its turn.
    std::optional<ModuleRead> pendingRead() const;
    // Stops what waits for its turn and forgets the sections sent; a read
    // under way ends with its window.
    void abandon();

    void compare();
    // A section's send ended: with "Verify after Send" ticked, what got out
    // is read back (after the last section of a send of all sections).
    void sectionEnded(const korva::OperationResult &result);
    bool verifyAfterSend() const;
    TraceWindow &traceWindow() { return *m_trace; }
    void showTrace();
    // Also writes the trace to a file; raises korva::Error when it cannot.
    void traceToFile(const QString &path);

    QStringList markedControls() const;
    void clearMarks();
    void clearMarks(const QStringList &controls);
    CheckResult &result() { return *m_result; }

private:
    enum class Reading { None, Compare, ReadBack };

    void onReadBack(const korva::OperationResult &result);
    void onRead(const korva::ModuleSettings &settings);
    void onReadFailed(korva::Operation operation, korva::Outcome outcome, const QString &refusal);
    void startCompare();
    void readBack();
    void verify(const korva::SettingsImage &image);
    void mark(const QString &control, const QString &moduleValue);
    void clearMark(const QString &control);
    void watchForEdits();

    WidgetPanel &m_panel;
    korva::ModuleSession &m_session;
    korva::SettingsReader m_reader;
    Tell m_tell;
    QCheckBox *m_verify = nullptr;
    CheckResult *m_result = nullptr;
    TraceWindow *m_trace = nullptr;
    std::unique_ptr<korva::TraceLog> m_traceLog;

    Reading m_reading = Reading::None;
    // Sections got out since the last read-back, as sent.
    std::map<korva::Section, QByteArray> m_sent;
    QTimer m_readBackTimer;
    // A compare waits for an exchange under way to end.
    QTimer m_compareTimer;

    struct Mark {
        QPointer<DifferenceMark> frame;
        QString toolTip; // the control's own, put back when the mark clears
        QString description;
    };
    QHash<QString, Mark> m_marks;
};

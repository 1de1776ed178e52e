#pragma once

#include <QString>

#include <functional>

class QWidget;

// The tool's two kinds of message box, both captioned with the application
// title "KORVA 410" and closed with one OK button. Both are modal and keep the
// event loop running: received bytes and timers go on while a box is open.
enum class MessageKind {
    Message, // ShowMessage: no icon, the text as given
    Error,   // ShowException: error icon, a "." added after a final character above "."
};

inline const QString kApplicationTitle = QStringLiteral("KORVA 410");

void ShowMessage(const QString &text);
void ShowException(const QString &message);

// The text an error box shows for a message.
QString exceptionText(const QString &message);

// Tests capture the boxes here instead of opening them. An empty seam opens
// real boxes.
using MessageSeam = std::function<void(MessageKind, const QString &text)>;
void setMessageSeam(MessageSeam seam);

// The reads the window makes of its own accord.
enum class ModuleRead {
    Compare,  // "Compare"
    ReadBack, // "Verify after Send" reading a send back
    Backup,   // the read that backs a module up before the first write to it
};

// A click refused while one of these reads is under way: its answer would
// have been taken as the read's.
QString msgReadUnderWay(ModuleRead read);
// A write refused because the module on the line could not be read (and so
// backed up) first.
QString msgNotBackedUp();
// A write refused because the module's settings as found could not be saved
// as a backup, for `reason`.
QString msgBackupNotSaved(const QString &reason);
// A change of port in "Setup" stopped the send of all sections after
// `sectionsSent` of its six sections had gone to port `from`.
QString msgPortChangeStoppedSendAll(int sectionsSent, const QString &from, const QString &to);
// A change of port in "Setup" stopped one of the window's reads.
QString msgPortChangeStoppedRead(ModuleRead read, const QString &to);

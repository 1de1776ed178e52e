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

#include "messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageSeam &seam()
{
    static MessageSeam instance;
    return instance;
}

void showBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, kApplicationTitle, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void setMessageSeam(MessageSeam newSeam) { seam() = std::move(newSeam); }

QString exceptionText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void ShowMessage(const QString &text)
{
    if (seam())
        seam()(MessageKind::Message, text);
    else
        showBox(QMessageBox::NoIcon, text);
}

void ShowException(const QString &message)
{
    const QString text = exceptionText(message);
    if (seam())
        seam()(MessageKind::Error, text);
    else
        showBox(QMessageBox::Critical, text);
}

#include "messages.h"

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>

namespace {

MessageSeam &seam()
{
    static MessageSeam instance;
    return instance;
}

// The window a box is shown over: the active one. A box that has just closed
// may still count as active for a moment; its own owner is meant then.
QWidget *ownerWindow()
{
    QWidget *window = QApplication::activeWindow();
    while (window && !window->isVisible())
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

// The boxes of one kind, built once and shown again: building a box anew for
// every message costs thousands of allocations (its icon is decoded again),
// and the heap grows with them. A box is busy while it is open; a message
// that comes while every box of its kind is open (the event loop runs under an
// open box) gets one more box, kept for later.
class BoxPool
{
public:
    explicit BoxPool(QMessageBox::Icon icon) : m_icon(icon) {}

    void show(const QString &text)
    {
        QWidget *owner = ownerWindow();
        QMessageBox *box = takeFree(owner);
        box->setText(text);
        m_busy.append(box);
        box->exec();
        m_busy.removeOne(box);
    }

private:
    QMessageBox *takeFree(QWidget *owner)
    {
        m_boxes.removeAll(nullptr); // boxes gone with the window that owned them
        for (const QPointer<QMessageBox> &box : std::as_const(m_boxes)) {
            if (m_busy.contains(box.data()) || box.data() == owner)
                continue;
            // Centred on, and kept above, the window that is active now.
            if (box->parentWidget() != owner)
                box->setParent(owner, box->windowFlags());
            return box.data();
        }
        auto *box = new QMessageBox(m_icon, kApplicationTitle, QString(), QMessageBox::Ok, owner);
        m_boxes.append(box);
        return box;
    }

    const QMessageBox::Icon m_icon;
    QList<QPointer<QMessageBox>> m_boxes;
    QList<QMessageBox *> m_busy;
};

void showBox(MessageKind kind, const QString &text)
{
    static BoxPool messages(QMessageBox::NoIcon);
    static BoxPool errors(QMessageBox::Critical);
    (kind == MessageKind::Error ? errors : messages).show(text);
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
        showBox(MessageKind::Message, text);
}

void ShowException(const QString &message)
{
    const QString text = exceptionText(message);
    if (seam())
        seam()(MessageKind::Error, text);
    else
        showBox(MessageKind::Error, text);
}

QString msgReadUnderWay(ModuleRead read)
{
    switch (read) {
    case ModuleRead::Compare:
        return QStringLiteral(" Compare is reading the module. Click again once it has said what it found. ");
    case ModuleRead::ReadBack:
        return QStringLiteral(" Verify after Send is reading the module back. Click again once it has said "
                              "whether the module holds what was sent. ");
    case ModuleRead::Backup: break;
    }
    return QStringLiteral(" The module is being read, to back it up before the write. Click again once the "
                          "write has gone out. ");
}

QString msgNotBackedUp()
{
    return QStringLiteral(" Nothing was sent: the module on the line could not be read, so its settings as found "
                          "could not be backed up. ");
}

QString msgBackupNotSaved(const QString &reason)
{
    return QStringLiteral("Nothing was sent: the module's settings as found could not be backed up. %1").arg(reason);
}

QString msgPortChangeStoppedSendAll(int sectionsSent, const QString &from, const QString &to)
{
    return QStringLiteral(" The port changed to %1 during the send of all sections: it stopped after %2 of 6 "
                          "sections had gone to %3, and nothing went to %1. ")
        .arg(to)
        .arg(sectionsSent)
        .arg(from);
}

QString msgPortChangeStoppedRead(ModuleRead read, const QString &to)
{
    switch (read) {
    case ModuleRead::Compare:
        return QStringLiteral(" The port changed to %1 during Compare: it stopped, and nothing was compared. ").arg(to);
    case ModuleRead::ReadBack:
        return QStringLiteral(" The port changed to %1 while Verify after Send read the module back: it stopped, "
                              "and nothing was verified. ")
            .arg(to);
    case ModuleRead::Backup: break;
    }
    return QStringLiteral(" The port changed to %1 while the module was read for its backup: the write waiting "
                          "for it was not sent. ")
        .arg(to);
}

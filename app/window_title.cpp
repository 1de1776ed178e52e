/*
 * Composes the window's title from the caption, the port state, the source of the values and an
 * edited flag. The setters update their fields and call show(), which builds the text anew. A new
 * source clears the flag; the controls' user signals, connected once in the constructor, set it.
 * The constructor itself sets no title, so the first one appears with the first of these calls.
 */
#include "window_title.h"

#include "named_widgets.h"
#include "settings_file_layout.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QWidget>

#include "tcombobox.h"

WindowTitle::WindowTitle(QWidget *window, const QString &caption)
    : QObject(window)
    , m_window(window)
    , m_caption(caption)
{
    // The setting controls have to exist in the window by now: they are looked up this one time.
    watchEdits();
}

void WindowTitle::setPortState(const QString &portState)
{
    m_portState = portState;
    show();
}

void WindowTitle::loadedFromModule(const QDateTime &when)
{
    m_source = QStringLiteral("module, %1").arg(when.toString(QStringLiteral("HH:mm")));
    m_edited = false;
    show();
}

void WindowTitle::openedFile(const QString &path)
{
    m_source = QFileInfo(path).fileName();
    m_edited = false;
    show();
}

void WindowTitle::savedFile(const QString &path) { openedFile(path); }

void WindowTitle::edited()
{
    // Further edits would give the same title, so a run of keystrokes rebuilds it once.
    if (m_edited)
        return;
    m_edited = true;
    show();
}

QString WindowTitle::provenance() const
{
    if (m_source.isEmpty() && !m_edited)
        return {};
    const QString source = m_source.isEmpty() ? QStringLiteral("defaults") : m_source;
    return m_edited ? source + QStringLiteral(", edited") : source;
}

QString WindowTitle::title() const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the caption stays as
    // text.
    QString title = QStringLiteral("%1 — %2").arg(m_caption, m_portState);
    if (const QString from = provenance(); !from.isEmpty())
        title += QStringLiteral(" — ") + from;
    return title;
}

void WindowTitle::show()
{
    const QString text = title();
    m_window->setWindowTitle(text);
    m_window->setAccessibleName(text);
}

// Only the user's own changes count: values set from code (a load, an opened
// file, a unit's preset scales) Q_EMIT none of these.
void WindowTitle::watchEdits()
{
    auto mark = [this] { edited(); };
    const NamedWidgets controls(*m_window);
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        QWidget *control = controls.find(line.control);
        // qobject_cast gives null for a null pointer too, so a control that is not found, or is of
        // another kind, passes all three tests and is not watched.
        if (auto *selector = qobject_cast<TComboBox *>(control))
            connect(selector, &TComboBox::Change, this, mark);
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::textEdited, this, mark);
        else if (auto *box = qobject_cast<QAbstractButton *>(control))
            connect(box, &QAbstractButton::clicked, this, mark);
    }
}

#include "moc_window_title.cpp"

/*
 * The constructor resolves each setting's control name to a widget once and stores it under the
 * field's index; the accessors then go straight to that array. Each accessor casts the widget to
 * the kind it can serve, so a call that does not suit the control changes nothing, or returns an
 * empty text, -1 or false. The stored pointers are not owned: the window must outlive the panel's
 * use.
 */
#include "widget_panel.h"

#include "error.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

WidgetPanel::WidgetPanel(QWidget *window)
{
    // Gathers named edits, selectors and check boxes at any depth below the window, so that the
    // table lookup needs a single walk through the children.
    QHash<QString, QWidget *> named;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!child->objectName().isEmpty()
            && (qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child) || qobject_cast<QCheckBox *>(child))) {
            // A selector's own line edit has no name of its own here.
            if (qobject_cast<QComboBox *>(child->parentWidget()))
                continue;
            named.insert(child->objectName(), child);
        }
    }
    // Every setting control the tables name must be here, and of its kind: a
    // renamed control stops the start-up with its name.
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        // value() gives null for an unknown name, which the next check turns into an error.
        QWidget *w = named.value(line.control);
        if (!w)
            throw korva::Error(QStringLiteral("The window has no control named %1").arg(line.control));
        // Checked once here because the accessors would silently ignore a control of the wrong
        // kind.
        bool fits = false;
        switch (line.form) {
        case korva::ControlKind::TextField: fits = qobject_cast<QLineEdit *>(w); break;
        case korva::ControlKind::Selector: fits = qobject_cast<QComboBox *>(w); break;
        case korva::ControlKind::CheckBox: fits = qobject_cast<QCheckBox *>(w); break;
        }
        if (!fits)
            throw korva::Error(QStringLiteral("The window's control %1 is not of the kind its setting needs").arg(line.control));
        m_widgets[line.id.index] = w;
    }
}

// at() raises std::out_of_range for an index beyond the table instead of reading past the array.
QWidget *WidgetPanel::widget(korva::FieldId field) const { return m_widgets.at(field.index); }

QString WidgetPanel::text(korva::FieldId field) const
{
    QWidget *w = widget(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    // For an editable selector this is the text in its edit, which need not match an item.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return {};
}

void WidgetPanel::setText(korva::FieldId field, const QString &text)
{
    QWidget *w = widget(field);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
}

// -1 stands both for a selector with no item chosen and for a control that is no selector.
int WidgetPanel::itemIndex(korva::FieldId field) const
{
    auto *combo = qobject_cast<QComboBox *>(widget(field));
    return combo ? combo->currentIndex() : -1;
}

void WidgetPanel::setItemIndex(korva::FieldId field, int index)
{
    // An index outside the list clears the selection: with 4 items, 3 selects the last and 4
    // becomes -1.
    if (auto *combo = qobject_cast<QComboBox *>(widget(field)))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

bool WidgetPanel::isChecked(korva::FieldId field) const
{
    auto *box = qobject_cast<QCheckBox *>(widget(field));
    return box && box->isChecked();
}

void WidgetPanel::setChecked(korva::FieldId field, bool checked)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget(field)))
        box->setChecked(checked);
}

bool WidgetPanel::isEnabled(korva::FieldId field) const { return widget(field)->isEnabled(); }
void WidgetPanel::setEnabled(korva::FieldId field, bool enabled) { widget(field)->setEnabled(enabled); }

void WidgetPanel::setBackground(korva::FieldId field, Background background)
{
    QWidget *w = widget(field);
    QPalette palette = w->palette();
    // The colour comes from the application's palette, since the widget's own may still carry the
    // background of an earlier call.
    const QPalette system = QApplication::palette();
    const QColor colour = background == Background::ButtonFace ? system.color(QPalette::Button) : system.color(QPalette::Base);
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    // The disabled state is set as well, so the background stays visible on a control that
    // setEnabled() has turned off.
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    w->setPalette(palette);
}

#include "widget_panel.h"

#include "error.h"
#include "settings_file_layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

WidgetPanel::WidgetPanel(QWidget *window)
{
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!child->objectName().isEmpty()
            && (qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child) || qobject_cast<QCheckBox *>(child))) {
            // A selector's own line edit has no name of its own here.
            if (qobject_cast<QComboBox *>(child->parentWidget()))
                continue;
            m_widgets.insert(child->objectName(), child);
        }
    }
    // Every setting control the tables name must be here, and of its kind: a
    // renamed control stops the start-up with its name.
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        QWidget *w = m_widgets.value(line.control);
        if (!w)
            throw korva::Error(QStringLiteral("The window has no control named %1").arg(line.control));
        bool fits = false;
        switch (line.form) {
        case korva::ControlKind::TextField: fits = qobject_cast<QLineEdit *>(w); break;
        case korva::ControlKind::Selector: fits = qobject_cast<QComboBox *>(w); break;
        case korva::ControlKind::CheckBox: fits = qobject_cast<QCheckBox *>(w); break;
        }
        if (!fits)
            throw korva::Error(QStringLiteral("The window's control %1 is not of the kind its setting needs").arg(line.control));
    }
}

QWidget *WidgetPanel::widget(const QString &name) const
{
    QWidget *w = m_widgets.value(name);
    if (!w)
        throw korva::Error(QStringLiteral("The window has no control named %1").arg(name));
    return w;
}

QString WidgetPanel::text(const QString &name) const
{
    QWidget *w = widget(name);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return {};
}

void WidgetPanel::setText(const QString &name, const QString &text)
{
    QWidget *w = widget(name);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
}

int WidgetPanel::itemIndex(const QString &name) const
{
    auto *combo = qobject_cast<QComboBox *>(widget(name));
    return combo ? combo->currentIndex() : -1;
}

void WidgetPanel::setItemIndex(const QString &name, int index)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget(name)))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

bool WidgetPanel::isChecked(const QString &name) const
{
    auto *box = qobject_cast<QCheckBox *>(widget(name));
    return box && box->isChecked();
}

void WidgetPanel::setChecked(const QString &name, bool checked)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget(name)))
        box->setChecked(checked);
}

bool WidgetPanel::isEnabled(const QString &name) const { return widget(name)->isEnabled(); }
void WidgetPanel::setEnabled(const QString &name, bool enabled) { widget(name)->setEnabled(enabled); }

void WidgetPanel::setBackground(const QString &name, Background background)
{
    QWidget *w = widget(name);
    QPalette palette = w->palette();
    const QPalette system = QApplication::palette();
    const QColor colour = background == Background::ButtonFace ? system.color(QPalette::Button) : system.color(QPalette::Base);
    palette.setColor(QPalette::Active, QPalette::Base, colour);
    palette.setColor(QPalette::Inactive, QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    w->setPalette(palette);
}

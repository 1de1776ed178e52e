/*
 * Writing and reading a control's text colour go through its palette: setFontColor() fills three
 * text roles alike, while fontColor() reads back the one that textRole() picks for the kind of
 * control.
 */
#include "font_color.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace korva {

namespace {

QPalette::ColorRole textRole(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget))
        return QPalette::Text;
    // Check boxes and radio buttons are buttons by class, but their captions are drawn in the
    // window's text colour.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->inherits("QCheckBox") && !button->inherits("QRadioButton"))
        return QPalette::ButtonText;
    return QPalette::WindowText;
}

} // namespace

void setFontColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    // Starts from the widget's current palette so that its other colours, such as a field's
    // background, survive.
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, color);
    }
    widget->setPalette(palette);
}

QColor fontColor(const QWidget *widget)
{
    // No widget gives an invalid colour.
    if (!widget)
        return {};
    // A selector shows its text in its own line edit.
    if (const auto *combo = qobject_cast<const QComboBox *>(widget); combo && combo->lineEdit())
        widget = combo->lineEdit();
    return widget->palette().color(QPalette::Active, textRole(widget));
}

QColor windowTextColor() { return QApplication::palette().color(QPalette::Active, QPalette::WindowText); }

} // namespace korva

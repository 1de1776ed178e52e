#pragma once

#include <QColor>

class QWidget;

namespace korva {

// The font (text) colour of a control: sets the
// colour of the caption or text in the active and inactive states (a disabled
// control keeps the system's greyed text). Works for labels, check boxes,
// group boxes, buttons, text fields and selectors alike.
void setFontColor(QWidget *widget, const QColor &color);

// The colour the control draws its caption or text with (active state).
QColor fontColor(const QWidget *widget);

// The system's window-text colour.
QColor windowTextColor();

} // namespace korva

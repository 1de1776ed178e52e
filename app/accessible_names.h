#pragma once

#include <QString>

class QWidget;
namespace korva { struct SettingsFileLine; }

// What a screen reader hears of the window. Every setting control is named
// after its setting as the tables caption it, with the group it sits in where
// the caption alone does not say it ("CH1 1Step Alarm Danger (D1)",
// "Temperature Alert", "Speed H1", "ModBus Baud", "Net Config IP 1"); a
// selector's own edit carries the same name. Every group is named by its
// title without the blanks it is drawn with ("AUX", "Temperature").
QString accessibleNameOf(const korva::SettingsFileLine &line, const QWidget &control);

// Names the window's setting controls and groups.
void nameWindowControls(QWidget *window);

// Exposes the main window and the trace window to screen readers as windows
// (a plain widget is otherwise exposed as a filler), and the selectors by
// their names. Safe to call often.
void installWindowRoles();

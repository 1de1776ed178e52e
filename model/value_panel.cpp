#include "value_panel.h"

#include "settings_file_layout.h"

namespace korva {

namespace {

ValuePanel::Control startValue(const SettingsFileLine &line)
{
    ValuePanel::Control c;
    switch (line.form) {
    case ControlKind::TextField:
        c.kind = ValuePanel::Control::Edit;
        c.text = QString::fromUtf8(line.row->initial);
        if (line.channel > 0 && c.text.contains(QLatin1String("%1")))
            c.text = c.text.arg(line.channel);
        break;
    case ControlKind::Selector:
        c.kind = ValuePanel::Control::Selector;
        for (const char *item : line.row->items)
            c.items << QString::fromUtf8(item);
        c.index = 0;
        c.text = c.items.value(0);
        break;
    case ControlKind::CheckBox: c.kind = ValuePanel::Control::Check; break;
    }
    return c;
}

// Every control at its start-up value, built once: a new panel shares these
// and copies them on its first change, so that making a panel costs no text
// conversion and no allocation until then.
const QList<ValuePanel::Control> &startControls()
{
    static const QList<ValuePanel::Control> controls = [] {
        QList<ValuePanel::Control> built;
        built.reserve(qsizetype(kSettingsFileLineCount));
        for (const SettingsFileLine &line : settingsFileLines())
            built.append(startValue(line));
        // The serial number opens for editing only on a click on its label.
        built[kSerialNumberId.index].enabled = false;
        return built;
    }();
    return controls;
}

} // namespace

ValuePanel::ValuePanel() : controls(startControls()) {}

const ValuePanel::Control &ValuePanel::at(FieldId field) const { return controls.at(field.index); }

ValuePanel::Control &ValuePanel::at(FieldId field) { return controls[field.index]; }

QString ValuePanel::text(FieldId field) const { return at(field).text; }
void ValuePanel::setText(FieldId field, const QString &text) { at(field).text = text; }
int ValuePanel::itemIndex(FieldId field) const { return at(field).index; }

void ValuePanel::setItemIndex(FieldId field, int index)
{
    Control &c = at(field);
    if (index >= 0 && index < c.items.size()) {
        c.index = index;
        c.text = c.items.at(index);
    } else {
        c.index = -1;
        c.text.clear();
    }
}

bool ValuePanel::isChecked(FieldId field) const { return at(field).checked; }
void ValuePanel::setChecked(FieldId field, bool checked) { at(field).checked = checked; }
bool ValuePanel::isEnabled(FieldId field) const { return at(field).enabled; }
void ValuePanel::setEnabled(FieldId field, bool enabled) { at(field).enabled = enabled; }
void ValuePanel::setBackground(FieldId field, Background background) { at(field).background = background; }

} // namespace korva

#include "value_panel.h"

#include "error.h"
#include "row_walk.h"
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
const QHash<QString, ValuePanel::Control> &startControls()
{
    static const QHash<QString, ValuePanel::Control> controls = [] {
        QHash<QString, ValuePanel::Control> built;
        for (const SettingsFileLine &line : settingsFileLines())
            built.insert(line.control, startValue(line));
        // The serial number opens for editing only on a click on its label.
        const auto serial = built.find(controlName(kSerialNumberField));
        if (serial == built.end())
            throw Error(QStringLiteral("No setting control is named %1").arg(controlName(kSerialNumberField)));
        serial->enabled = false;
        return built;
    }();
    return controls;
}

} // namespace

ValuePanel::ValuePanel() : controls(startControls()) {}

const ValuePanel::Control &ValuePanel::at(const QString &name) const
{
    auto it = controls.constFind(name);
    if (it == controls.constEnd())
        throw Error(QStringLiteral("No setting control is named %1").arg(name));
    return *it;
}

ValuePanel::Control &ValuePanel::at(const QString &name)
{
    auto it = controls.find(name);
    if (it == controls.end())
        throw Error(QStringLiteral("No setting control is named %1").arg(name));
    return *it;
}

QString ValuePanel::text(const QString &name) const { return at(name).text; }
void ValuePanel::setText(const QString &name, const QString &text) { at(name).text = text; }
int ValuePanel::itemIndex(const QString &name) const { return at(name).index; }

void ValuePanel::setItemIndex(const QString &name, int index)
{
    Control &c = at(name);
    if (index >= 0 && index < c.items.size()) {
        c.index = index;
        c.text = c.items.at(index);
    } else {
        c.index = -1;
        c.text.clear();
    }
}

bool ValuePanel::isChecked(const QString &name) const { return at(name).checked; }
void ValuePanel::setChecked(const QString &name, bool checked) { at(name).checked = checked; }
bool ValuePanel::isEnabled(const QString &name) const { return at(name).enabled; }
void ValuePanel::setEnabled(const QString &name, bool enabled) { at(name).enabled = enabled; }
void ValuePanel::setBackground(const QString &name, Background background) { at(name).background = background; }

} // namespace korva

#pragma once

#include <QString>

namespace korva {

// What the settings model needs of the window's controls, reached by the
// control's name ("Edit_Name_Ch3", "ComboBox_Cnt_Rpm"). The window implements
// it over its widgets; tests implement it over plain values.
//
// Setting an item index or a check state from here never runs a change
// handler; an item index outside the list leaves no item selected (-1) and an
// empty text.
class ControlPanel
{
public:
    enum class Background { ButtonFace, Window };

    virtual ~ControlPanel() = default;

    virtual QString text(const QString &name) const = 0;
    virtual void setText(const QString &name, const QString &text) = 0;

    virtual int itemIndex(const QString &name) const = 0;
    virtual void setItemIndex(const QString &name, int index) = 0;

    virtual bool isChecked(const QString &name) const = 0;
    virtual void setChecked(const QString &name, bool checked) = 0;

    virtual bool isEnabled(const QString &name) const = 0;
    virtual void setEnabled(const QString &name, bool enabled) = 0;

    virtual void setBackground(const QString &name, Background background) = 0;
};

} // namespace korva

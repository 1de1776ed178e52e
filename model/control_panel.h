#pragma once

#include "field_id.h"

#include <QString>

namespace korva {

// What the settings model needs of the controls that show the settings, each
// reached by its setting (a FieldId of the field table). The window implements
// it over its widgets; ValuePanel over plain values.
//
// Setting an item index or a check state from here never runs a change
// handler; an item index outside the list leaves no item selected (-1) and an
// empty text.
class ControlPanel
{
public:
    enum class Background { ButtonFace, Window };

    virtual ~ControlPanel() = default;

    virtual QString text(FieldId field) const = 0;
    virtual void setText(FieldId field, const QString &text) = 0;

    virtual int itemIndex(FieldId field) const = 0;
    virtual void setItemIndex(FieldId field, int index) = 0;

    virtual bool isChecked(FieldId field) const = 0;
    virtual void setChecked(FieldId field, bool checked) = 0;

    virtual bool isEnabled(FieldId field) const = 0;
    virtual void setEnabled(FieldId field, bool enabled) = 0;

    virtual void setBackground(FieldId field, Background background) = 0;
};

} // namespace korva

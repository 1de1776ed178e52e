/*
 * Plays a user's edits by changing the control first and then calling onChange, so the callback
 * sees the new value.
 */
#include "fake_panel.h"

void FakePanel::type(korva::FieldId field, const QString &text)
{
    Control &c = at(field);
    c.text = text;
    if (c.kind == Control::Selector)
        c.index = -1;
    if (onChange)
        onChange(field);
}

void FakePanel::pick(korva::FieldId field, int index)
{
    setItemIndex(field, index);
    if (onChange)
        onChange(field);
}

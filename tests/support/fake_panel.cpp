#include "fake_panel.h"

void FakePanel::type(const QString &name, const QString &text)
{
    Control &c = at(name);
    c.text = text;
    if (c.kind == Control::Selector)
        c.index = -1;
    if (onChange)
        onChange(name);
}

void FakePanel::pick(const QString &name, int index)
{
    setItemIndex(name, index);
    if (onChange)
        onChange(name);
}

/*
 * Indexes the window's descendants once, at construction, without unnamed ones; widgets added or
 * renamed later are not picked up.
 */
#include "named_widgets.h"

NamedWidgets::NamedWidgets(const QWidget &window)
{
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    m_byName.reserve(widgets.size());
    for (QWidget *widget : widgets) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !m_byName.contains(name))
            m_byName.insert(name, widget);
    }
}

#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

// A window's widgets by object name, gathered in one walk of its tree. Code
// that looks up many controls by name walks the tree once this way, where
// findChild walks it again for every name: for the main window's few hundred
// lookups that was a sixth of its construction. The form's names are unique;
// were two alike, the first in the tree's order would be kept.
class NamedWidgets
{
public:
    explicit NamedWidgets(const QWidget &window);

    // The widget of that name when it is a T, or null.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return qobject_cast<T *>(m_byName.value(name));
    }

private:
    QHash<QString, QWidget *> m_byName;
};

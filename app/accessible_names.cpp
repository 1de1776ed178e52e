#include "accessible_names.h"

#include "named_widgets.h"
#include "settings_file_layout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QWidget>

namespace {

// The group a control sits in, nearest first.
const QGroupBox *groupOf(const QWidget &control)
{
    for (const QWidget *w = control.parentWidget(); w; w = w->parentWidget()) {
        if (const auto *group = qobject_cast<const QGroupBox *>(w))
            return group;
    }
    return nullptr;
}

QString groupName(const QGroupBox &group) { return group.title().simplified(); }

// The window's selector as a screen reader reads it: named by its setting,
// valued by its text. Qt's own interface for a combo box names it by its
// current text on Linux, where a label's relation is meant to name it; the
// window's labels stand apart from their fields, so the name is the
// control's own.
class AccessibleSelector : public QAccessibleWidget
{
public:
    explicit AccessibleSelector(QComboBox *selector)
        : QAccessibleWidget(selector, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return selector()->currentText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            selector()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox *selector() const { return static_cast<QComboBox *>(widget()); }
};

// The window classes that are windows to a screen reader, and its selectors.
QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (className == QLatin1String("TForm1") || className == QLatin1String("TraceWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("TComboBox"))
        return new AccessibleSelector(static_cast<QComboBox *>(widget));
    return nullptr;
}

} // namespace

QString accessibleNameOf(const korva::SettingsFileLine &line, const QWidget &control)
{
    const QString caption = line.caption.simplified();
    const QGroupBox *group = groupOf(control);
    if (!group)
        return caption;
    // A caption that starts with its group's first word names it already:
    // "CH1 Point Name", "Speed H1", "MAC A1".
    const QString name = groupName(*group);
    const QString firstWord = name.section(QLatin1Char(' '), 0, 0);
    if (caption.startsWith(firstWord, Qt::CaseInsensitive))
        return caption;
    return QStringLiteral("%1 %2").arg(name, caption);
}

void nameWindowControls(QWidget *window)
{
    for (QGroupBox *group : window->findChildren<QGroupBox *>()) {
        if (!group->title().isEmpty())
            group->setAccessibleName(groupName(*group));
    }
    const NamedWidgets controls(*window);
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        auto *control = controls.find(line.control);
        if (!control)
            continue;
        const QString name = accessibleNameOf(line, *control);
        control->setAccessibleName(name);
        if (auto *selector = qobject_cast<QComboBox *>(control); selector && selector->lineEdit())
            selector->lineEdit()->setAccessibleName(name);
    }
}

void installWindowRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

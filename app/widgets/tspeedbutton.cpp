/*
 * Keeps a latching button in a QButtonGroup that is found by name among its parent's direct
 * children, so siblings with one index meet in the same group. A change of index or parent leaves
 * the old group before joining the new one.
 */
#include "tspeedbutton.h"

#include <QButtonGroup>
#include <QEvent>

namespace {

QString groupName(int groupIndex) { return QStringLiteral("TSpeedButtonGroup%1").arg(groupIndex); }

} // namespace

TSpeedButton::TSpeedButton(QWidget *parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // In a dialog a push button is auto-default otherwise and could take the Enter key.
    setAutoDefault(false);
}

QButtonGroup *TSpeedButton::groupOf(QWidget *parent, int groupIndex)
{
    if (!parent || groupIndex <= 0)
        return nullptr;
    auto *found = parent->findChild<QButtonGroup *>(groupName(groupIndex), Qt::FindDirectChildrenOnly);
    if (found)
        return found;
    auto *created = new QButtonGroup(parent);
    created->setObjectName(groupName(groupIndex));
    created->setExclusive(true);
    return created;
}

void TSpeedButton::setGroupIndex(int index)
{
    if (index < 0)
        index = 0;
    if (index == m_groupIndex)
        return;
    leaveGroup();
    m_groupIndex = index;
    // Index 0 makes the button uncheckable, and joinGroup() then gets no group and does nothing.
    setCheckable(m_groupIndex > 0);
    joinGroup();
}

void TSpeedButton::joinGroup()
{
    if (QButtonGroup *g = groupOf(parentWidget(), m_groupIndex))
        g->addButton(this);
}

void TSpeedButton::leaveGroup()
{
    if (QButtonGroup *g = QAbstractButton::group())
        g->removeButton(this);
}

bool TSpeedButton::event(QEvent *event)
{
    // The old group belongs to the old parent; the new parent is known only at ParentChange, so
    // joining waits until then.
    if (event->type() == QEvent::ParentAboutToChange)
        leaveGroup();
    const bool result = QPushButton::event(event);
    if (event->type() == QEvent::ParentChange)
        joinGroup();
    return result;
}

#include "moc_tspeedbutton.cpp"

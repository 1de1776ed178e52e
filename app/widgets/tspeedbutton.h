#pragma once

#include <QPushButton>

class QButtonGroup;

// The window's speed button: a button that never takes the
// keyboard focus, its caption centred on a raised face, shown pressed while it
// is down (checked).
//
// GroupIndex > 0 makes it a latching button: the speed buttons of one parent
// with the same GroupIndex form one exclusive group, in which exactly one is
// down. A click on any of them puts it down and releases the others; a click
// on the one already down leaves it down and still emits clicked(). The down
// one at start is the one whose "checked" is set. GroupIndex 0 (the default)
// is a plain button.
class TSpeedButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int GroupIndex READ groupIndex WRITE setGroupIndex)

public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index);

    // The exclusive group of the speed buttons of `parent` with this
    // GroupIndex, created on first use (owned by `parent`).
    static QButtonGroup *groupOf(QWidget *parent, int groupIndex);

protected:
    bool event(QEvent *event) override;

private:
    void joinGroup();
    void leaveGroup();

    int m_groupIndex = 0;
};

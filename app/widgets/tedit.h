#pragma once

#include <QLineEdit>

// The window's text field: no length limit of its own; selects its
// whole text when it receives the focus by keyboard (Tab, Backtab, shortcut)
// unless autoSelect is false. Takes no line feed, carriage return or byte 0x1A
// from the user (see SingleLineValidator): every text is one line of a
// settings file.
class TEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool autoSelect READ autoSelect WRITE setAutoSelect)

public:
    explicit TEdit(QWidget *parent = nullptr);

    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_autoSelect = true;
};

#pragma once

#include "control_panel.h"

#include <QHash>

class QWidget;

// The settings model's view of the window: its text fields, selectors and
// check boxes, found by name among the window's children. Construction
// raises korva::Error naming the first setting control of the tables that
// the window lacks or holds as another kind of control.
class WidgetPanel : public korva::ControlPanel
{
public:
    explicit WidgetPanel(QWidget *window);

    QWidget *widget(const QString &name) const;

    QString text(const QString &name) const override;
    void setText(const QString &name, const QString &text) override;
    int itemIndex(const QString &name) const override;
    void setItemIndex(const QString &name, int index) override;
    bool isChecked(const QString &name) const override;
    void setChecked(const QString &name, bool checked) override;
    bool isEnabled(const QString &name) const override;
    void setEnabled(const QString &name, bool enabled) override;
    void setBackground(const QString &name, Background background) override;

private:
    QHash<QString, QWidget *> m_widgets;
};

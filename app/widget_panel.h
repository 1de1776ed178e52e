#pragma once

#include "control_panel.h"
#include "settings_file_layout.h"

#include <array>

class QWidget;

// The settings model's view of the window: each setting's text field,
// selector or check box, found among the window's children by the control
// name the field table gives it. Construction raises korva::Error naming the
// first setting control of the tables that the window lacks or holds as
// another kind of control.
class WidgetPanel : public korva::ControlPanel
{
public:
    explicit WidgetPanel(QWidget *window);

    QWidget *widget(korva::FieldId field) const;

    QString text(korva::FieldId field) const override;
    void setText(korva::FieldId field, const QString &text) override;
    int itemIndex(korva::FieldId field) const override;
    void setItemIndex(korva::FieldId field, int index) override;
    bool isChecked(korva::FieldId field) const override;
    void setChecked(korva::FieldId field, bool checked) override;
    bool isEnabled(korva::FieldId field) const override;
    void setEnabled(korva::FieldId field, bool enabled) override;
    void setBackground(korva::FieldId field, Background background) override;

private:
    std::array<QWidget *, korva::kSettingsFileLineCount> m_widgets{};
};

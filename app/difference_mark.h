#pragma once

#include <QPointer>
#include <QWidget>

// A frame drawn over a control whose value differs from the module's. It lies
// on top of the control, takes no input and paints only a border, so the
// control keeps its own colours, text and behaviour. It follows the control's
// geometry and visibility, and goes away with it.
class DifferenceMark : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 2;
    static QColor colour();

    explicit DifferenceMark(QWidget *control);
    QWidget *control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_control;
};

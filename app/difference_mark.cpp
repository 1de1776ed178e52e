/*
 * Draws an orange frame as a sibling of the marked control. An event filter on the control calls
 * follow() when it moves, resizes, shows or hides, which copies its geometry and visibility to the
 * frame.
 */
#include "difference_mark.h"

#include <QEvent>
#include <QPainter>

QColor DifferenceMark::colour() { return QColor(255, 128, 0); }

DifferenceMark::DifferenceMark(QWidget *control)
    : QWidget(control->parentWidget())
    , m_control(control)
{
    setObjectName(QStringLiteral("DifferenceMark_") + control->objectName());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    follow();
    show();
}

void DifferenceMark::follow()
{
    if (!m_control)
        return;
    // Both widgets have the same parent, so the control's geometry fits the frame without
    // conversion.
    setGeometry(m_control->geometry());
    setVisible(m_control->isVisible());
    raise();
}

bool DifferenceMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: follow(); break;
        default: break;
        }
    }
    // The base class returns false, so the control still gets the events seen here.
    return QWidget::eventFilter(watched, event);
}

void DifferenceMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen(colour());
    pen.setWidth(kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge. Moved in by half its width of 2, a 100 by 20
    // frame is drawn at (1, 1) with 98 by 18, and no part of the border is cut off.
    painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}

#include "moc_difference_mark.cpp"

/*
 * Fits a label's width to its text and turns a left press and release into Click(). The refits go
 * through fitWidth(), which measures with textWidth() and keeps the height.
 */
#include "tlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    fitWidth();
}

void TLabel::setCaption(const QString &caption)
{
    setText(caption);
    fitWidth();
}

int TLabel::textWidth() const
{
    const QFontMetrics metrics(font());
    const QString caption = text();
    const int ink = metrics.boundingRect(caption).right() + 1;
    // contentsRect() leaves out the frame but not the label's margin, so the margin is added for
    // both sides; a negative one counts as none.
    const int around = width() - contentsRect().width() + 2 * std::max(margin(), 0);
    return std::max(metrics.horizontalAdvance(caption), ink) + around;
}

void TLabel::fitWidth()
{
    // An empty text keeps the present width.
    if (m_autoSize && !text().isEmpty())
        resize(textWidth(), height());
}

bool TLabel::event(QEvent *event)
{
    // The base class goes first, so that the new font or style is in force when the text is
    // measured.
    const bool result = QLabel::event(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::Polish:
    case QEvent::StyleChange:
        fitWidth();
        break;
    default:
        break;
    }
    return result;
}

void TLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before m_pressed is cleared below; a release outside the label gives no click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT Click();
}

#include "moc_tlabel.cpp"

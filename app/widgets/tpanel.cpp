/*
 * Lets QFrame draw the bevel over the automatically filled background and then puts the caption on
 * top; the same caption sets the size hint.
 */
#include "tpanel.h"

#include <QPainter>
#include <QStyle>

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The caption feeds sizeHint(), so a layout has to be told as well as the painting.
    updateGeometry();
    update();
}

QSize TPanel::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_caption);
    // With a frame width of 1 the text grows by 6 pixels each way.
    return text + QSize(2 * frameWidth() + 4, 2 * frameWidth() + 4);
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), Qt::AlignCenter, palette(), isEnabled(), m_caption,
                          QPalette::WindowText);
}

#include "moc_tpanel.cpp"
